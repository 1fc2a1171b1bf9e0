#pragma once

// UIColor: an immutable colour of red, green, blue and alpha components, kept
// exactly as given (nothing is clamped: a red of 255 stays 255). Grey levels made
// with `colorWithWhite:alpha:` read back as equal red, green and blue. `isEqual:`
// compares the four components. `CGColor` answers the colour's CGColorRef, an
// immutable object of its own (class CGColor) that the colour keeps; a layer that
// is given one holds it. `getRed:green:blue:alpha:` writes through pointers that may
// each be null and answers YES. Named colours: black 0, darkGray 1/3, gray 0.5,
// lightGray 2/3 and white 1 (grey levels), clear (0, 0, 0, 0), red, green, blue,
// cyan, yellow, magenta, orange (1, 0.5, 0), purple (0.5, 0, 0.5), brown
// (0.6, 0.4, 0.2). Colours are immutable: safe to read from any thread, made on
// the main thread.

#include "UIKit/UIKitDefines.h"
#include "objc/encoding.h"

struct UIColor : NSObject {};
struct CGColor : NSObject {};
using CGColorRef = CGColor*;

namespace objc {
// Out-parameters of getRed:green:blue:alpha: and getWhite:alpha:.
template <>
struct Encode<double*> {
    static std::string get() { return "^d"; }
};
}  // namespace objc
