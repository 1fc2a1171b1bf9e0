#pragma once

// NSString and NSMutableString: Unicode text, held as UTF-8.
//
// Creation from UTF-8 answers nil for bytes that are not valid UTF-8 and raises
// NSInvalidArgumentException for a null pointer ("NULL cString"), as initWithString:
// does for nil. `length` counts UTF-16 code units, as on the platform. Comparisons
// (isEqual:, isEqualToString:, hasPrefix:, hasSuffix:, containsString:) are literal
// and case-sensitive: code units, no Unicode normalisation. Equal strings hash
// equal, whether mutable or not, so either can serve as a dictionary key
// (dictionaries copy their keys).
//
//   containsString:, hasPrefix:, hasSuffix: answer NO for nil and for the empty
//   string, as the platform does for the empty string.
//   UTF8String stays valid while the string lives and, for a mutable string, until it
//   next changes.
//   doubleValue, floatValue, intValue, integerValue, longLongValue read a number at the
//   start of the text: leading whitespace (space, tab, line breaks) is skipped, then the
//   longest decimal number is read ("12abc" reads 12, "1.5" doubleValue 1.5, integers
//   stop at the point); anything else reads 0. Integers saturate at their type's
//   limits; doubles beyond range read as infinity. Hexadecimal, "inf" and "nan" read 0.
//   boolValue is YES when, after whitespace, an optional sign and leading zeros, the
//   text begins with Y, y, T, t or a digit 1-9.
//   stringByAppendingString: and appendString: raise NSInvalidArgumentException for
//   nil, as the platform does (Foundation/NSException.h). A raise ends the process.
//
// Thread rule: an immutable string may be read from any thread; a mutable one is
// used by one thread at a time (the main thread in this system).

#include <string>
#include <string_view>

#include "Foundation/NSObjCRuntime.h"

struct NSString : NSObject {};
struct NSMutableString : NSString {};

namespace ns {

// A new string with a copy of the bytes; nil when they are not valid UTF-8.
// Embedded NUL characters are kept (UTF8String then stops at the first).
PLATFORM_API Ref<NSString> string(std::string_view utf8);
PLATFORM_API Ref<NSMutableString> mutable_string(std::string_view utf8 = {});
// A UTF-8 copy of a string's text; "" for nil or an object that is not a string.
PLATFORM_API std::string to_string(id string);
// Whether the object is an NSString (or mutable string).
PLATFORM_API bool is_string(id object);

}  // namespace ns
