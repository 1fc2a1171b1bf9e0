#pragma once

// The simulated device's file system: a host directory stands for the device's "/".
// Device paths are absolute ("/var/mobile/..."); they are resolved inside the root
// and never escape it (see root_directory.h). Set the root once, before anything
// loads; main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/root_directory.h"

namespace device {

// Sets the host directory that stands for the device's root. It must exist; when it
// cannot be opened, no root is set and every device path answers nothing.
PLATFORM_API void set_root(const std::string& host_directory);
// The host directory of the root, or empty when none is set.
PLATFORM_API const std::string& root();
// The open root that every device file of the platform is opened through; null
// when none is set.
PLATFORM_API const RootDirectory* root_directory();

// The host path a device path names as text, for the host's own setup and messages
// (tests, benchmarks): nothing when no root is set or the path is not a device path.
// Links are not read here, so a path that passes through one may name a host file
// outside the root: the device's own reads and writes go through root_directory().
PLATFORM_API std::optional<std::string> host_path(std::string_view device_path);

}  // namespace device
