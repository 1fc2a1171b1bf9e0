#pragma once

// LaunchSettings: what a restart from the page changes for the next boot of the
// device (the rest of the configuration stays the served scenario's), as the
// serving process passes it to the next device process (JSON).
//
// Thread rule: plain values.

#include <optional>
#include <string>

#include "json/json_value.h"

namespace sim::serve {

// The theme file the product reads on the device.
inline constexpr const char* device_theme_path = "/var/mobile/Library/Preferences/lodrel.vantrictheme.plist";
// A theme file given by the page may be at most this large.
inline constexpr std::size_t max_theme_bytes = 256 * 1024;

struct LaunchSettings {
    std::optional<std::string> os;      // "15.0", as the `os` line reads it
    std::optional<std::string> idiom;   // "phone" or "pad"
    std::optional<std::string> screen;  // "390x844"
    // The theme file's bytes and the name the page gave it.
    std::optional<std::string> theme;
    std::string theme_name;
};

json::Value to_json(const LaunchSettings& settings);
LaunchSettings launch_settings_from_json(const json::Value& value);

}  // namespace sim::serve
