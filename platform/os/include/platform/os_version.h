#pragma once

// The running system's version, set by the device before anything loads.

#include <compare>
#include <optional>
#include <string_view>

#include "platform/export.h"

namespace device {

struct OSVersion {
    long major = 0;
    long minor = 0;
    long patch = 0;
    auto operator<=>(const OSVersion&) const = default;
};

// "15", "15.0" or "15.0.1"; nothing for anything else.
PLATFORM_API std::optional<OSVersion> parse_os_version(std::string_view text);

PLATFORM_API void set_os_version(OSVersion version);
PLATFORM_API OSVersion os_version();
// Major first, as the platform compares versions.
PLATFORM_API bool os_version_at_least(OSVersion version);

}  // namespace device
