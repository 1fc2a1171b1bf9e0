#pragma once

// The storage NSDictionary and NSMutableDictionary share.

#include "objc/class_builder.h"
#include "ordered_table.h"

namespace foundation {

struct DictionaryState {
    OrderedTable table;
};

extern objc::IvarBlock<DictionaryState> dictionary_storage;

// A new dictionary (owned) of the class, holding the table.
id make_dictionary(Class cls, OrderedTable table);

// The key as a dictionary stores it: an owned copy when the key answers copy (so a
// mutable key can't change under the table), else the key retained.
Ref<> stored_key(id key);

}  // namespace foundation
