// NSDictionary: an immutable table in insertion order.

#include "Foundation/NSDictionary.h"

#include "array_state.h"
#include "collection_checks.h"
#include "description.h"
#include "dictionary_state.h"
#include "foundation_classes.h"
#include "property_list_files.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

objc::IvarBlock<DictionaryState> dictionary_storage;

namespace {

Class s_dictionary = Nil;

// Gives write access even for an immutable dictionary, because the creation functions fill new
// objects through it. Methods that only read must leave the table alone.
OrderedTable& table_of(id self) { return dictionary_storage(self).table; }

id init_with_dictionary(id self, SEL, id other) {
    // The table is copied whole, so its keys, already in stored form, do not pass through
    // stored_key again. An argument that is not a dictionary changes nothing.
    if (is_kind(other, s_dictionary) && other != self) table_of(self) = table_of(other);
    return self;
}
id dictionary_with_dictionary(id cls, SEL, id other) {
    return objc_autorelease(objc::send<id>(alloc_instance(cls), "initWithDictionary:"_sel, other));
}
id dictionary_with_object_for_key(id cls, SEL sel, id object, id key) {
    // Both checks run before anything is allocated. If object and key are both nil, the raise
    // names the object.
    check_object(cls, sel, object);
    check_key(cls, sel, key);
    id dictionary = objc::send<id>(alloc_instance(cls), "init"_sel);
    // The key goes through stored_key, so later changes to a mutable key don't reach the table;
    // the value is stored as the same object, not a copy.
    table_of(dictionary).set(stored_key(key), object);
    return objc_autorelease(dictionary);
}
id empty_dictionary(id cls, SEL) { return objc_autorelease(objc::send<id>(alloc_instance(cls), "init"_sel)); }

unsigned long count(id self, SEL) { return table_of(self).size(); }
// A nil key answers nil without a lookup, whereas creating a dictionary with a nil key raises.
id object_for_key(id self, SEL, id key) { return key ? table_of(self).find(key) : nil; }

// Keys follow the table's entry order, as do the values of all_values, so position i in both
// arrays belongs to one entry if the dictionary has not changed between the calls. The result is a
// separate array and does not follow later changes.
id all_keys(id self, SEL) {
    std::vector<Ref<>> keys;
    keys.reserve(table_of(self).size());
    for (const auto& entry : table_of(self).entries()) keys.push_back(entry.key);
    return objc_autorelease(make_array(array_class(), std::move(keys)));
}
id all_values(id self, SEL) {
    std::vector<Ref<>> values;
    values.reserve(table_of(self).size());
    for (const auto& entry : table_of(self).entries()) values.push_back(entry.value);
    return objc_autorelease(make_array(array_class(), std::move(values)));
}

// Equal when both hold equal values under equal keys, whatever the order.
BOOL is_equal_to_dictionary(id self, SEL, id other) {
    if (other == self) return YES;
    if (!is_kind(other, s_dictionary)) return NO;
    // Walking a copy keeps the loop valid if an isEqual: called below changes this dictionary.
    OrderedTable mine = table_of(self);
    // Holds the other dictionary, since that same code could release it while lookups are still to
    // come.
    Ref<> keep_other(other);
    // Equal sizes let one direction of lookup suffice. {a: 1, b: 2} and {a: 1, c: 2} pass this
    // test, but b is then not found in the other and the answer is NO.
    if (mine.size() != table_of(other).size()) return NO;
    for (const auto& entry : mine.entries()) {
        // Held in a Ref so that the value outlives its comparison even if the other table drops
        // it.
        Ref<> theirs = table_of(other).find(entry.key);
        if (!theirs || !objects_equal(entry.value, theirs)) return NO;
    }
    return YES;
}
// Equal dictionaries have equal counts whatever their order, so the count is a valid hash, though
// all dictionaries of one size share it.
unsigned long hash(id self, SEL) { return table_of(self).size(); }

id copy(id self, SEL) { return objc_retain(self); }
// The new dictionary gets its own table, but keys and values are the same objects: a mutable value
// changed through one is seen through the other.
id mutable_copy(id self, SEL) { return make_dictionary(mutable_dictionary_class(), table_of(self)); }
id description(id self, SEL) { return objc_autorelease(make_string(describe_object(self))); }

id dictionary_with_contents_of_file(id cls, SEL, id path) {
    return objc_autorelease(read_dictionary_file(reinterpret_cast<Class>(cls), path));
}
id init_with_contents_of_file(id self, SEL, id path) {
    // The class must be read before the release, which may free self. The reader's new object
    // replaces the allocated one, so only the returned pointer is valid afterwards.
    Class cls = object_getClass(self);
    objc_release(self);
    return read_dictionary_file(cls, path);
}
BOOL write_to_file(id self, SEL, id path, BOOL atomically) { return write_property_list_file(self, path, atomically); }

}  // namespace

Class dictionary_class() { return s_dictionary; }

// The table moves into an instance made without alloc or init messages. The caller owns the
// result; keys must already be in the form stored_key gives.
id make_dictionary(Class cls, OrderedTable table) {
    id dictionary = class_createInstance(cls, 0);
    table_of(dictionary) = std::move(table);
    return dictionary;
}

Ref<> stored_key(id key) {
    // copy returns an owned object, so adopt takes it without a second retain. An NSArray key
    // answers itself retained, while an NSMutableArray key yields a separate immutable array. The
    // key must not be nil, which callers check first.
    if (objc::send<BOOL>(key, "respondsToSelector:"_sel, "copy"_sel)) return adopt(objc::send<id>(key, "copy"_sel));
    return Ref<>(key);
}

void register_dictionary() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSDictionary", 0);
    // The table's storage has to be in place before the class is registered, when its instance
    // layout becomes fixed.
    dictionary_storage.add_to(cls);
    objc::add_class_method(cls, "dictionary"_sel, &empty_dictionary);
    objc::add_class_method(cls, "dictionaryWithDictionary:"_sel, &dictionary_with_dictionary);
    objc::add_class_method(cls, "dictionaryWithObject:forKey:"_sel, &dictionary_with_object_for_key);
    objc::add_class_method(cls, "dictionaryWithContentsOfFile:"_sel, &dictionary_with_contents_of_file);
    objc::add_method(cls, "initWithDictionary:"_sel, &init_with_dictionary);
    objc::add_method(cls, "initWithContentsOfFile:"_sel, &init_with_contents_of_file);
    objc::add_method(cls, "count"_sel, &count);
    objc::add_method(cls, "objectForKey:"_sel, &object_for_key);
    objc::add_method(cls, "objectForKeyedSubscript:"_sel, &object_for_key);
    objc::add_method(cls, "allKeys"_sel, &all_keys);
    objc::add_method(cls, "allValues"_sel, &all_values);
    objc::add_method(cls, "isEqual:"_sel, &is_equal_to_dictionary);
    objc::add_method(cls, "isEqualToDictionary:"_sel, &is_equal_to_dictionary);
    objc::add_method(cls, "hash"_sel, &hash);
    objc::add_method(cls, "copy"_sel, &copy);
    objc::add_method(cls, "mutableCopy"_sel, &mutable_copy);
    objc::add_method(cls, "description"_sel, &description);
    objc::add_method(cls, "writeToFile:atomically:"_sel, &write_to_file);
    add_neutral_conversions(cls);
    objc_registerClassPair(cls);
    s_dictionary = cls;
}

}  // namespace foundation

namespace ns {

namespace {
// Pairs with a nil key or value are skipped without a raise, unlike in
// dictionaryWithObject:forKey:. Three pairs with one nil value therefore give at most two entries.
foundation::OrderedTable table_from(std::initializer_list<std::pair<Ref<>, Ref<>>> entries) {
    foundation::OrderedTable table;
    for (const auto& [key, value] : entries)
        if (key && value) table.set(foundation::stored_key(key), value);
    return table;
}
}  // namespace

Ref<NSDictionary> dictionary(std::initializer_list<std::pair<Ref<>, Ref<>>> entries) {
    // make_dictionary returns an owned object, and adopt passes that ownership to the Ref without
    // another retain.
    return adopt(static_cast<NSDictionary*>(
        foundation::make_dictionary(foundation::dictionary_class(), table_from(entries))));
}
Ref<NSMutableDictionary> mutable_dictionary(std::initializer_list<std::pair<Ref<>, Ref<>>> entries) {
    return adopt(static_cast<NSMutableDictionary*>(
        foundation::make_dictionary(foundation::mutable_dictionary_class(), table_from(entries))));
}
bool is_dictionary(id object) { return foundation::is_kind(object, foundation::dictionary_class()); }

}  // namespace ns
