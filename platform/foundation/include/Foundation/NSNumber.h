#pragma once

// NSNumber: an immutable number made from a Boolean, a signed or unsigned integer,
// a float or a double. It remembers what it was made from: objCType answers "c" for
// a Boolean (the platform's spelling), "q" for a signed integer, "Q" for an unsigned
// one above the signed range, "f" for a float and "d" for a double.
//
//   boolValue is YES for any non-zero value (NaN included).
//   Integer accessors truncate doubles toward zero and saturate at the type's limits;
//   NaN reads 0. floatValue of a double beyond float range is infinity.
//   isEqual:/isEqualToNumber: compare values exactly, whatever the kind: 1, 1.0 and
//   YES are equal; NaN equals NaN. Equal numbers hash equal.
//   description: "1"/"0" for Booleans, the decimal integer, or the shortest text that
//   reads back as the same double ("1.5", "2", "1e+20").
//
// Any thread.

#include <cstdint>

#include "Foundation/NSObjCRuntime.h"

struct NSNumber : NSObject {};

namespace ns {

PLATFORM_API Ref<NSNumber> boolean(bool value);
PLATFORM_API Ref<NSNumber> integer(long value);
PLATFORM_API Ref<NSNumber> real(double value);
// Whether the object is a number made from a Boolean.
PLATFORM_API bool is_boolean(id object);
PLATFORM_API bool is_number(id object);

}  // namespace ns
