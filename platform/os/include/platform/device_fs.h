#pragma once

// The simulated device's file system: a host directory stands for the device's "/".
// Device paths are absolute ("/var/mobile/..."); they are mapped under the root and
// never escape it. Set the root once, before anything loads; main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "platform/export.h"

namespace device {

// Sets the host directory that stands for the device's root. It must exist.
PLATFORM_API void set_root(const std::string& host_directory);
// The host directory of the root, or empty when none is set.
PLATFORM_API const std::string& root();

// The host path of a device path, or nothing when no root is set, the path is not
// absolute, or its ".." components would climb above the root. Symbolic links
// inside the root are not followed here; the root is trusted, inputs are not.
PLATFORM_API std::optional<std::string> host_path(std::string_view device_path);

}  // namespace device
