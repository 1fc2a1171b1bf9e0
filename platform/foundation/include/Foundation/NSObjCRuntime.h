#pragma once

// Foundation's basic types and the name lookups between text, classes and selectors.
//
// NSInteger and NSUInteger are the platform's word-sized integers; NSNotFound is the
// index answered when an object is not found. The lookups accept nil and answer nil.
// Any thread.

#include <climits>

#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"

using NSInteger = long;
using NSUInteger = unsigned long;

inline constexpr NSUInteger NSNotFound = static_cast<NSUInteger>(LONG_MAX);

struct NSString;

// The class of that name, or nil when none is registered (or the argument is nil or
// not a string).
PLATFORM_API Class NSClassFromString(NSString* name);
// The class's name, autoreleased; nil for Nil.
PLATFORM_API NSString* NSStringFromClass(Class cls);
// The selector's name, autoreleased; nil for a null selector.
PLATFORM_API NSString* NSStringFromSelector(SEL selector);
// The selector of that name (registered when new); null for nil or an empty name.
PLATFORM_API SEL NSSelectorFromString(NSString* name);
