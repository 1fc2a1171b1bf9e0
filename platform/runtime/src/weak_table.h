#pragma once

#include "objc/objc.h"

namespace objc::detail {
// Sets every weak location that refers to the object to nil; the table is searched
// only for an object that was ever weakly referenced.
void clear_weak_references(id object);
}
