/*
 * Compares two JSON values recursively, allowing numbers a tolerance at any depth, and gives a
 * value's kind as words for messages.
 */
#include "json/json_value.h"

#include <cmath>

namespace sim::json {

bool equal_within(const Value& a, const Value& b, double tolerance) {
    if (a.is_number() && b.is_number()) {
        double x = a.get<double>();
        double y = b.get<double>();
        // Exact equality first, so that equal infinities compare equal.
        return x == y || std::fabs(x - y) <= tolerance;
    }
    // Numbers were settled above, because the library gives integers, unsigned integers and floats
    // different types: 1 and 1.0 would fail here.
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!equal_within(a[i], b[i], tolerance)) return false;
        return true;
    }
    if (a.is_object()) {
        // With equal sizes and unique keys, finding each key of a in b is enough; b cannot hold an
        // extra one.
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.items()) {
            auto other = b.find(key);
            if (other == b.end() || !equal_within(value, *other, tolerance)) return false;
        }
        return true;
    }
    return a == b;
}

const char* kind_name(const Value& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "a boolean";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "a value";
}

}  // namespace sim::json
