// NSMutableArray: an ordered list that changes in place. Nil is never stored.
// Elements leave the list before they are released, so a dealloc that reaches back
// into the array finds it consistent.

#include "Foundation/NSArray.h"
#include "Foundation/NSException.h"

#include "array_state.h"
#include "collection_checks.h"
#include "foundation_classes.h"

using namespace objc::literals;

namespace foundation {

namespace {

// Set at the end of register_mutable_array; mutableCopy and ns::mutable_array reach it through
// mutable_array_class().
Class s_mutable_array = Nil;

std::vector<Ref<>>& items_of(id self) { return array_storage(self).items; }

void add_object(id self, SEL sel, id object) {
    check_object(self, sel, object);
    items_of(self).emplace_back(object);
}
void insert_object(id self, SEL sel, id object, unsigned long index) {
    auto& items = items_of(self);
    check_object(self, sel, object);
    check_insertion_index(self, sel, index, items.size());
    // An index equal to the count gives the end iterator, so the object is appended.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), Ref<>(object));
}
void set_object_at_subscript(id self, SEL sel, id object, unsigned long index) {
    auto& items = items_of(self);
    check_object(self, sel, object);
    check_insertion_index(self, sel, index, items.size());
    // Assigning one past the end grows the list: with two items, subscript 2 appends a third,
    // while 3 has already raised.
    if (index == items.size()) {
        items.emplace_back(object);
    } else {
        // The exchange puts the new object in the slot before the old one is released at the end
        // of this block.
        Ref<> old = std::exchange(items[index], Ref<>(object));
    }
}
// Nil adds nothing, as on the platform; anything but an array is not a list to add.
void add_objects_from_array(id self, SEL sel, id other) {
    if (!other) return;
    if (!is_kind(other, array_class()))
        ns::raise(ns::NSInvalidArgumentException,
                  "*** " + ns::method_description(self, sel) + ": array argument is not an NSArray");
    // Inserting a vector's own range into itself is undefined, so the elements are copied first.
    // Adding [a, b] to itself then gives [a, b, a, b].
    std::vector<Ref<>> tail = array_storage(other).items;  // other may be self
    auto& items = items_of(self);
    items.insert(items.end(), tail.begin(), tail.end());
}

void remove_object_at_index(id self, SEL sel, unsigned long index) {
    auto& items = items_of(self);
    check_index(self, sel, index, items.size());
    // Moving the element out leaves an empty Ref for erase to close over, so nothing is released
    // while the vector shifts. The object is released when the function returns.
    Ref<> removed = std::move(items[index]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}
void remove_last_object(id self, SEL) {
    auto& items = items_of(self);
    // An empty array is left as it is, unlike in removeObjectAtIndex:, which raises. The test also
    // guards back() and pop_back(), which are undefined on an empty vector.
    if (items.empty()) return;
    Ref<> removed = std::move(items.back());
    items.pop_back();
}
// Removes every equal element, not just the first: removing a from [a, b, a] leaves [b]. Nil is
// ignored because it is never stored.
void remove_object(id self, SEL, id object) {
    if (!object) return;
    Ref<> probe(object);
    // Compared on a snapshot: isEqual: may run any code.
    std::vector<Ref<>> snapshot = items_of(self), kept;
    // The snapshot also keeps each element alive through its comparison, while probe does the same
    // for the argument.
    for (const Ref<>& element : snapshot)
        if (!objects_equal(probe, element)) kept.push_back(element);
    if (kept.size() == snapshot.size()) return;
    // The old list is released on return, when the array already holds the new one.
    std::vector<Ref<>> removed = std::exchange(items_of(self), std::move(kept));
}
// Swapping in an empty list first means that code run by the releases sees an empty array, where
// clear() would release elements from inside the vector being emptied.
void remove_all_objects(id self, SEL) { std::vector<Ref<>> removed = std::exchange(items_of(self), {}); }

// Overrides NSArray's shared copy with a separate immutable array, so later changes here don't
// reach it. The elements themselves are shared.
id copy(id self, SEL) { return make_array(array_class(), items_of(self)); }

}  // namespace

Class mutable_array_class() { return s_mutable_array; }

void register_mutable_array() {
    // NSArray is the superclass, so register_array must have run. Storage, reading methods and
    // neutral conversions are inherited and not added again.
    Class cls = objc_allocateClassPair(array_class(), "NSMutableArray", 0);
    objc::add_method(cls, "addObject:"_sel, &add_object);
    objc::add_method(cls, "insertObject:atIndex:"_sel, &insert_object);
    objc::add_method(cls, "setObject:atIndexedSubscript:"_sel, &set_object_at_subscript);
    objc::add_method(cls, "addObjectsFromArray:"_sel, &add_objects_from_array);
    objc::add_method(cls, "removeObjectAtIndex:"_sel, &remove_object_at_index);
    objc::add_method(cls, "removeLastObject"_sel, &remove_last_object);
    objc::add_method(cls, "removeObject:"_sel, &remove_object);
    objc::add_method(cls, "removeAllObjects"_sel, &remove_all_objects);
    objc::add_method(cls, "copy"_sel, &copy);
    objc_registerClassPair(cls);
    s_mutable_array = cls;
}

}  // namespace foundation
