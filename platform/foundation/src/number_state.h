#pragma once

// The storage of NSNumber: what it was made from and its value in that kind.

#include <cstdint>

#include "objc/class_builder.h"

namespace foundation {

enum class NumberKind : std::uint8_t { Boolean, Integer, Unsigned, Float, Double };

struct NumberState {
    NumberKind kind = NumberKind::Integer;
    std::int64_t integer = 0;    // Boolean (0 or 1) and Integer
    std::uint64_t unsigned_value = 0;  // Unsigned, above INT64_MAX
    double real = 0;             // Float (widened) and Double
};

extern objc::IvarBlock<NumberState> number_storage;

// A number (owned) holding the state: new, but for a Boolean, which is one of two
// shared numbers.
id make_number(const NumberState& state);

}  // namespace foundation
