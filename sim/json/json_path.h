#pragma once

// Dotted paths into a JSON value, as `expect` names a part of the state:
// "windows.0.frame", "live.FWWindowView", "windows.length".
//
// A path is one or more segments joined by '.'. On an object a segment names a key;
// on an array it is an index from 0 (decimal digits only). "length" on an array is
// its number of items, and on an object that has no "length" key its number of
// members. Anything else (an empty segment, a missing key or index, a segment
// applied to a number) is an error that names the part of the path that failed.
//
// Thread rule: pure functions.

#include <optional>
#include <string>
#include <string_view>

#include "json/json_value.h"

namespace sim::json {

struct PathResult {
    std::optional<Value> value;
    std::string error;  // when there is no value
};

PathResult resolve(const Value& root, std::string_view path);

}  // namespace sim::json
