// NSMutableDictionary: a table that changes in place, in insertion order.

#include "Foundation/NSDictionary.h"

#include "collection_checks.h"
#include "dictionary_state.h"
#include "foundation_classes.h"

using namespace objc::literals;

namespace foundation {

namespace {

// Adds the changing operations to a subclass of the dictionary class. The methods edit the ordered
// table in the inherited dictionary storage, reached through table_of, so reads and writes share
// one table and no storage is added here. Registration builds on dictionary_class(), so that class
// has to be registered first.
Class s_mutable_dictionary = Nil;

OrderedTable& table_of(id self) { return dictionary_storage(self).table; }

void set_object_for_key(id self, SEL sel, id object, id key) {
    check_object(self, sel, object);
    check_key(self, sel, key);
    // The strong reference keeps the object alive through the update, even if the entry being
    // replaced held the last other one.
    Ref<> kept(object);
    table_of(self).set(stored_key(key), kept);
}
// The subscript form removes the key when given nil, as on the platform.
void set_object_for_subscript(id self, SEL sel, id object, id key) {
    check_key(self, sel, key);
    if (!object) {
        table_of(self).remove(key);
        return;
    }
    Ref<> kept(object);
    table_of(self).set(stored_key(key), kept);
}
void remove_object_for_key(id self, SEL sel, id key) {
    check_key(self, sel, key);
    table_of(self).remove(key);
}
void remove_all_objects(id self, SEL) { table_of(self).clear(); }
void add_entries(id self, SEL, id other) {
    if (!is_kind(other, dictionary_class())) return;
    // Looping over a copy keeps the iteration valid when set changes the receiver's own table.
    OrderedTable entries = dictionary_storage(other).table;  // other may be self
    for (const auto& entry : entries.entries()) table_of(self).set(entry.key, entry.value);
}

// Overrides the inherited copy: the result is built as the immutable class from the current table.
id copy(id self, SEL) { return make_dictionary(dictionary_class(), table_of(self)); }

}  // namespace

Class mutable_dictionary_class() { return s_mutable_dictionary; }

void register_mutable_dictionary() {
    Class cls = objc_allocateClassPair(dictionary_class(), "NSMutableDictionary", 0);
    objc::add_method(cls, "setObject:forKey:"_sel, &set_object_for_key);
    objc::add_method(cls, "setObject:forKeyedSubscript:"_sel, &set_object_for_subscript);
    objc::add_method(cls, "removeObjectForKey:"_sel, &remove_object_for_key);
    objc::add_method(cls, "removeAllObjects"_sel, &remove_all_objects);
    objc::add_method(cls, "addEntriesFromDictionary:"_sel, &add_entries);
    objc::add_method(cls, "copy"_sel, &copy);
    objc_registerClassPair(cls);
    s_mutable_dictionary = cls;
}

}  // namespace foundation
