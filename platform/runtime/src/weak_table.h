#pragma once

#include "objc/objc.h"

namespace objc::detail {
// Sets every weak location that refers to the object to nil.
void clear_weak_references(id object);
}
