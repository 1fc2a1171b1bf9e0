#pragma once

// The storage NSArray and NSMutableArray share: the elements, never nil.

#include <vector>

#include "objc/class_builder.h"
#include "objc/ref.h"

namespace foundation {

struct ArrayState {
    std::vector<Ref<>> items;
};

extern objc::IvarBlock<ArrayState> array_storage;

// A new array (owned) of the class, holding the items.
id make_array(Class cls, std::vector<Ref<>> items);

// Whether two objects are equal by isEqual: (pointer-equal objects always are).
bool objects_equal(id a, id b);

}  // namespace foundation
