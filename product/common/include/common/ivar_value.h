#pragma once

// The object in the instance variable `name` of `object`, found on the object's
// actual class (superclasses included); nil for a nil object or a class that has
// no such variable.

#include "objc/runtime.h"

namespace common {

inline id ivar_value(id object, const char* name) {
    Ivar ivar = object ? class_getInstanceVariable(object_getClass(object), name) : nullptr;
    return ivar ? object_getIvar(object, ivar) : nil;
}

}  // namespace common
