#pragma once

// The text arrays and dictionaries answer for description, in the platform's layout:
// "(\n    a,\n    b\n)" and "{\n    key = value;\n}", nested levels indented further.
// Strings inside are quoted unless plain words. Nesting deeper than a bound (which
// also ends a collection that contains itself) prints "...".

#include <string>

#include "objc/runtime.h"

namespace foundation {

std::string describe_object(id object);

}  // namespace foundation
