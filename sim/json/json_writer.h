#pragma once

// Writing JSON text in the state JSON's own layout, which nlohmann's dump does not
// offer. Numbers are written in the shortest form that reads back as the same
// double (std::to_chars), so a frame printed by the state dump can be pasted into an
// `expect` and compare exactly; a whole number has no ".0" (446, not 446.0), -0 is
// written as 0, and a number that is not finite (JSON has no spelling for it) as
// null. Strings are escaped as JSON requires; bytes of 0x80 and above pass through
// unchanged, so UTF-8 text stays readable (and text that is not UTF-8 is written
// rather than refused).
//
// The pretty form puts one member or item per line, indented two spaces per level,
// except that an array holding only scalars (a frame, a colour) stays on one line.
//
// Thread rule: pure functions.

#include <string>

#include "json/json_value.h"

namespace sim::json {

enum class Style { pretty, compact };

std::string write(const Value& value, Style style = Style::pretty);
// The number as write() spells it.
std::string format_number(double number);
// The string as a quoted JSON string literal.
std::string quote(const std::string& text);

}  // namespace sim::json
