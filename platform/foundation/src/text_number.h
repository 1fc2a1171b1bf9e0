#pragma once

// Reading numbers at the start of text, as strings answer doubleValue, integerValue
// and boolValue: leading whitespace skipped, the longest decimal number read, the
// rest ignored, 0 when there is none. Also the saturating conversions numbers use.

#include <string_view>

namespace foundation {

double text_to_double(std::string_view text);
// Saturates at LONG_MIN / LONG_MAX.
long text_to_long(std::string_view text);
// Saturates at INT_MIN / INT_MAX.
int text_to_int(std::string_view text);
bool text_to_bool(std::string_view text);

// Truncation toward zero, saturating at the limits; NaN gives 0.
long double_to_long(double value);
int double_to_int(double value);
// Beyond float's range gives the infinity of that sign.
float double_to_float(double value);

}  // namespace foundation
