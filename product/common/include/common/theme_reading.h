#pragma once

// How a theme's values are read: the theme file as a dictionary through
// Foundation, values found by walking key paths, numbers and Booleans through the
// platform's conversions. The main library resolves its theme with these; a tool
// that checks a theme file reads it with the same ones, so it sees what a window
// would. Main thread only.

#include <cmath>
#include <initializer_list>

#include "Foundation/Foundation.h"
#include "objc/message.h"

namespace common::theme_reading {

// The property list at the device path as a dictionary, or nil when it cannot be
// read as one.
inline id read_dictionary(const char* device_path) {
    using namespace objc::literals;
    return objc::send<id>(objc_getClass("NSDictionary"), "dictionaryWithContentsOfFile:"_sel, ns::string(device_path));
}

inline bool is_dictionary(id value) {
    using namespace objc::literals;
    return objc::send<BOOL>(value, "isKindOfClass:"_sel, objc_getClass("NSDictionary"));
}

// The value under the key path `keys`, or nil. A step that meets something other
// than a dictionary finds nothing: a file with a text where a group belongs must
// not be messaged as if it were a dictionary.
inline id lookup(id root, std::initializer_list<const char*> keys) {
    using namespace objc::literals;
    id value = root;
    for (const char* key : keys) {
        if (!is_dictionary(value)) return nil;
        value = objc::send<id>(value, "objectForKey:"_sel, ns::string(key));
    }
    return value;
}

// A value through the platform's conversion; one that has none reads as missing
// (0.0). So does a non-finite number: the theme is the user's file, and a NaN or
// infinite size would reach every window's frames.
inline double number_of(id value) {
    using namespace objc::literals;
    if (!objc::send<BOOL>(value, "respondsToSelector:"_sel, "doubleValue"_sel)) return 0.0;
    double read = objc::send<double>(value, "doubleValue"_sel);
    return std::isfinite(read) ? read : 0.0;
}

inline bool boolean_of(id value) {
    using namespace objc::literals;
    if (!objc::send<BOOL>(value, "respondsToSelector:"_sel, "boolValue"_sel)) return false;
    return objc::send<BOOL>(value, "boolValue"_sel);
}

inline double number(id root, std::initializer_list<const char*> keys) { return number_of(lookup(root, keys)); }
inline bool boolean(id root, std::initializer_list<const char*> keys) { return boolean_of(lookup(root, keys)); }

}  // namespace common::theme_reading
