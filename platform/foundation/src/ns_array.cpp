// NSArray: an immutable ordered list of objects.

#include "Foundation/NSArray.h"

#include "array_state.h"
#include "collection_checks.h"
#include "description.h"
#include "foundation_classes.h"
#include "property_list_files.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

// Added to NSArray only; NSMutableArray inherits it as a subclass, so this one accessor reaches
// the items of both.
objc::IvarBlock<ArrayState> array_storage;

namespace {

// Nil until register_array ends, so no array can be made or recognised before then.
Class s_array = Nil;

// The reference points into live storage and must not be kept across anything that can change the
// list, such as a message to an element.
const std::vector<Ref<>>& items_of(id self) { return array_storage(self).items; }

id init_with_array(id self, SEL, id other) {
    // An argument that is not an array leaves the items as they are instead of raising.
    if (is_kind(other, s_array) && other != self) array_storage(self).items = items_of(other);
    return self;
}
id array_with_array(id cls, SEL, id other) {
    // Alloc and init go as messages to the receiving class, so NSMutableArray and other subclasses
    // get instances of their own kind. The owned result is then autoreleased, as callers of a
    // class method expect.
    return objc_autorelease(objc::send<id>(alloc_instance(cls), "initWithArray:"_sel, other));
}
id array_with_object(id cls, SEL sel, id object) {
    check_object(cls, sel, object);
    id array = objc::send<id>(alloc_instance(cls), "init"_sel);
    // Storage is filled directly after init, which is how an immutable array gets its element
    // without a mutating method.
    array_storage(array).items.emplace_back(object);
    return objc_autorelease(array);
}
id empty_array(id cls, SEL) { return objc_autorelease(objc::send<id>(alloc_instance(cls), "init"_sel)); }

unsigned long count(id self, SEL) { return items_of(self).size(); }
id object_at_index(id self, SEL sel, unsigned long index) {
    const auto& items = items_of(self);
    check_index(self, sel, index, items.size());
    // The result is borrowed: it is neither retained nor autoreleased, so it is sure to live only
    // while the array or someone else holds it.
    return items[index].get();
}
// The empty test must come first, since front() on an empty vector is undefined.
id first_object(id self, SEL) { return items_of(self).empty() ? nil : items_of(self).front().get(); }
id last_object(id self, SEL) { return items_of(self).empty() ? nil : items_of(self).back().get(); }

unsigned long index_of_object(id self, SEL, id object) {
    if (!object) return NSNotFound;
    // Keeps the searched object alive should a comparison drop the last other reference to it.
    Ref<> probe(object);
    // isEqual: may run any code, so the size is read anew and the element held.
    for (std::size_t i = 0; i < items_of(self).size(); ++i) {
        Ref<> element = items_of(self)[i];
        if (objects_equal(probe, element)) return i;
    }
    return NSNotFound;
}
// The selector can be null because index_of_object does not use it.
BOOL contains_object(id self, SEL, id object) { return index_of_object(self, nullptr, object) != NSNotFound; }

BOOL is_equal_to_array(id self, SEL, id other) {
    if (other == self) return YES;
    if (!is_kind(other, s_array)) return NO;
    // Copies of both lists hold the elements and fix the sizes while isEqual: runs code that could
    // change either array. The class test above accepts subclasses, so a mutable and an immutable
    // array with equal elements compare equal.
    std::vector<Ref<>> mine = items_of(self), theirs = items_of(other);
    if (mine.size() != theirs.size()) return NO;
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (!objects_equal(mine[i], theirs[i])) return NO;
    return YES;
}
// Equal arrays have equal counts, so the count is a valid hash. It does not separate arrays of one
// size: [a, b] and [b, a] both hash to 2 and isEqual: tells them apart.
unsigned long hash(id self, SEL) { return items_of(self).size(); }

// An immutable array can share itself, so a retain gives the caller the owned reference that copy
// promises. NSMutableArray replaces this method because its contents can change.
id copy(id self, SEL) { return objc_retain(self); }
id mutable_copy(id self, SEL) { return make_array(mutable_array_class(), items_of(self)); }
id description(id self, SEL) { return objc_autorelease(make_string(describe_object(self))); }

id array_with_contents_of_file(id cls, SEL, id path) {
    return objc_autorelease(read_array_file(reinterpret_cast<Class>(cls), path));
}
id init_with_contents_of_file(id self, SEL, id path) {
    // The class is read first because the release may free self. The reader makes a new object
    // that takes the place of the allocated one, so callers must use the returned pointer and drop
    // the one they sent init to.
    Class cls = object_getClass(self);
    objc_release(self);
    return read_array_file(cls, path);
}
BOOL write_to_file(id self, SEL, id path, BOOL atomically) { return write_property_list_file(self, path, atomically); }

}  // namespace

Class array_class() { return s_array; }

// Creates the instance through the runtime, so neither alloc nor init is sent and a subclass's
// init does not run. The caller owns the result and must adopt, autorelease or release it, and
// must pass items without nil.
id make_array(Class cls, std::vector<Ref<>> items) {
    id array = class_createInstance(cls, 0);
    array_storage(array).items = std::move(items);
    return array;
}

// Two nils count as equal, and nil never equals an object. The pointer test also spares a message
// for identical objects, whatever their isEqual: would say.
bool objects_equal(id a, id b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return objc::send<BOOL>(a, "isEqual:"_sel, b);
}

void register_array() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSArray", 0);
    // Storage must be added between allocating and registering the pair, since a registered class
    // takes no new instance variables.
    array_storage.add_to(cls);
    objc::add_class_method(cls, "array"_sel, &empty_array);
    objc::add_class_method(cls, "arrayWithArray:"_sel, &array_with_array);
    objc::add_class_method(cls, "arrayWithObject:"_sel, &array_with_object);
    objc::add_class_method(cls, "arrayWithContentsOfFile:"_sel, &array_with_contents_of_file);
    objc::add_method(cls, "initWithArray:"_sel, &init_with_array);
    objc::add_method(cls, "initWithContentsOfFile:"_sel, &init_with_contents_of_file);
    objc::add_method(cls, "count"_sel, &count);
    objc::add_method(cls, "objectAtIndex:"_sel, &object_at_index);
    objc::add_method(cls, "objectAtIndexedSubscript:"_sel, &object_at_index);
    objc::add_method(cls, "firstObject"_sel, &first_object);
    objc::add_method(cls, "lastObject"_sel, &last_object);
    objc::add_method(cls, "containsObject:"_sel, &contains_object);
    objc::add_method(cls, "indexOfObject:"_sel, &index_of_object);
    // Both selectors can share one function because it checks the argument's class itself.
    objc::add_method(cls, "isEqual:"_sel, &is_equal_to_array);
    objc::add_method(cls, "isEqualToArray:"_sel, &is_equal_to_array);
    objc::add_method(cls, "hash"_sel, &hash);
    objc::add_method(cls, "copy"_sel, &copy);
    objc::add_method(cls, "mutableCopy"_sel, &mutable_copy);
    objc::add_method(cls, "description"_sel, &description);
    objc::add_method(cls, "writeToFile:atomically:"_sel, &write_to_file);
    add_neutral_conversions(cls);
    objc_registerClassPair(cls);
    s_array = cls;
}

}  // namespace foundation

namespace ns {

namespace {
// Drops nil entries, which keeps the rule that storage never holds nil: {a, nil, b} gives two
// elements, so later positions shift down. The template serves both lists of Ref and spans of
// plain id.
template <class Items>
std::vector<Ref<>> present(const Items& items) {
    std::vector<Ref<>> kept;
    kept.reserve(items.size());
    for (id item : items)
        if (item) kept.emplace_back(item);
    return kept;
}
}  // namespace

Ref<NSArray> array(std::initializer_list<Ref<>> items) {
    // adopt takes over the reference make_array returns; retaining it again would leak the array.
    return adopt(static_cast<NSArray*>(foundation::make_array(foundation::array_class(), present(items))));
}
Ref<NSArray> array_of(std::span<const id> objects) {
    return adopt(static_cast<NSArray*>(foundation::make_array(foundation::array_class(), present(objects))));
}
Ref<NSMutableArray> mutable_array(std::initializer_list<Ref<>> items) {
    return adopt(static_cast<NSMutableArray*>(foundation::make_array(foundation::mutable_array_class(), present(items))));
}
bool is_array(id object) { return foundation::is_kind(object, foundation::array_class()); }

}  // namespace ns
