#pragma once

// The checks every page request passes in the serving process before anything
// reaches the device: the body is one JSON object of the request's own members,
// each of its type and range (a point finite, an app identifier of letters, digits,
// '.', '-' and '_', an orientation 1 to 4, a speed 0.1 to 1, an OS version as the
// `os` line reads it, a theme file in base64 of at most max_theme_bytes). Anything
// else is refused with the reason, and the device never hears of it.
//
// Thread rule: pure functions.

#include <string>
#include <string_view>

#include "json/json_value.h"

namespace sim::serve {

struct Checked {
    // 0 when the request is sound, else the HTTP status to answer (400).
    int status = 0;
    std::string message;
    // The request as the device takes it ("kind" set).
    json::Value request;
};

// POST /touch: {"page", "phase": "down"|"move"|"up", "x", "y"} (no point for up).
Checked check_touch(std::string_view body);
// POST /control: {"page", "action", ...the action's members}.
Checked check_control(std::string_view body);

// Whether a word can stand as an identifier in a scenario line.
bool is_identifier(std::string_view word);

}  // namespace sim::serve
