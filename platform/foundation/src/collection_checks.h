#pragma once

// The checks behind Foundation's raises in its collections: each stops the process
// with the reason text the platform gives, or returns when the argument is sound.

#include <cstddef>

#include "objc/objc.h"

namespace foundation {

// NSRangeException unless index < count ("index 5 beyond bounds [0 .. 2]").
void check_index(id self, SEL sel, unsigned long index, std::size_t count);
// The same for a position to insert at, where index == count is sound.
void check_insertion_index(id self, SEL sel, unsigned long index, std::size_t count);
// NSInvalidArgumentException for a nil object ("object cannot be nil").
void check_object(id self, SEL sel, id object);
// NSInvalidArgumentException for a nil key ("key cannot be nil").
void check_key(id self, SEL sel, id key);
// NSInvalidArgumentException for a nil argument ("nil argument").
void check_argument(id self, SEL sel, id argument);

}  // namespace foundation
