#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing. The fonts
# let screenshots show text in any script (fonts-noto-cjk for Chinese, Japanese
# and Korean).
# As root it runs apt-get itself; otherwise it prints the command to run.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config python3 googletest libgtest-dev libgmock-dev
          libbenchmark-dev libplist-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-noto-cjk
          nlohmann-json3-dev libcli11-dev libwebp-dev libxml2-dev libxml2-utils libpcre2-dev
          libcpp-httplib-dev libturbojpeg0-dev libdw-dev chromium chromium-driver python3-selenium)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "setup: missing Debian packages: ${missing[*]}" >&2
  echo "setup: run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
