#pragma once

// Value: a JSON document held in memory, for the state dump and for `expect`:
// nlohmann's ordered_json, whose objects keep their members in insertion order,
// because the state JSON is read by people and its key order is part of how it
// reads (setting a key that exists replaces its value in place). Whole numbers
// built from integers stay integers; the writer spells both kinds the same way.
//
// Thread rule: none of its own; a value is used by one thread at a time.

#include <nlohmann/json.hpp>

namespace sim::json {

using Value = nlohmann::ordered_json;

// Structural equality: the same kind and the same content, numbers (whole or not)
// equal within `tolerance` (absolute), object members compared by key whatever
// their order. (Not `equal`, which a call on values would share with std::equal.)
bool equal_within(const Value& a, const Value& b, double tolerance);

// A lower-case name for the value's kind, for messages ("an array", "a number").
const char* kind_name(const Value& value);

}  // namespace sim::json
