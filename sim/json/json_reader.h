#pragma once

// Reading JSON text (RFC 8259) with nlohmann's parser: the VALUE of an `expect`
// line, and state files read back by tests. Strict: no comments, no trailing
// commas, no NaN, strings of UTF-8; \u escapes (surrogate pairs included) become
// UTF-8; nesting deeper than max_depth is refused, so that what reads the value
// need not recurse deeper. A repeated object key keeps its last value.
//
// Thread rule: pure functions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_value.h"

namespace sim::json {

inline constexpr int max_depth = 256;

struct ParseResult {
    std::optional<Value> value;
    std::string error;  // when there is no value: what is wrong and where ("at offset 7")
    // Bytes of the input that the value (and the whitespace after it) took.
    std::size_t consumed = 0;
};

// The whole text must be one value, with only whitespace around it.
ParseResult parse(std::string_view text);
// One value at the start of the text; what follows it is left to the caller
// (`consumed` says where it begins).
ParseResult parse_prefix(std::string_view text);

}  // namespace sim::json
