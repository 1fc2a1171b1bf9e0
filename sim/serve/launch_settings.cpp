/*
 * Writes the settings as one JSON object and reads them back. An unset optional becomes null, and
 * null, a missing key or a value that is not a string reads as unset, so the round trip keeps
 * unset apart from empty.
 */
#include "serve/launch_settings.h"

#include "serve/base64.h"

namespace sim::serve {

namespace {

std::optional<std::string> text_member(const json::Value& value, const char* key) {
    auto it = value.find(key);
    if (it == value.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

json::Value to_json(const LaunchSettings& settings) {
    json::Value out = json::Value::object();
    out["os"] = settings.os ? json::Value(*settings.os) : json::Value();
    out["idiom"] = settings.idiom ? json::Value(*settings.idiom) : json::Value();
    out["screen"] = settings.screen ? json::Value(*settings.screen) : json::Value();
    // The theme is raw file bytes, which need not be valid UTF-8 as JSON strings must be.
    out["theme"] = settings.theme ? json::Value(base64_encode(*settings.theme)) : json::Value();
    out["themeName"] = settings.theme_name;
    return out;
}

LaunchSettings launch_settings_from_json(const json::Value& value) {
    LaunchSettings settings;
    if (!value.is_object()) return settings;
    settings.os = text_member(value, "os");
    settings.idiom = text_member(value, "idiom");
    settings.screen = text_member(value, "screen");
    // Text that fails to decode leaves the theme unset, while its name is still read.
    if (auto theme = text_member(value, "theme")) settings.theme = base64_decode(*theme);
    settings.theme_name = text_member(value, "themeName").value_or("");
    return settings;
}

}  // namespace sim::serve
