// A minimal immutable NSSet for the touch sets of events, registered only when
// Foundation has no NSSet of its own; make_set builds either kind.

#include <vector>

#include "foundation_bridge.h"
#include "uikit_private.h"

namespace uikit_impl {

namespace {

// A plain vector searched from front to back: membership costs one comparison per element, which
// suits the few touches of an event.
struct SetState {
    std::vector<Ref<>> objects;  // distinct by isEqual:, in the order given
};
objc::IvarBlock<SetState> g_set_storage;

// Identity is tried first, which also makes nil equal to nil. The message is sent only when both
// objects exist.
bool equal(id a, id b) { return a == b || (a && b && objc::send<BOOL>(a, "isEqual:"_sel, b)); }

unsigned long count(id self, SEL) { return g_set_storage(self).objects.size(); }

// Gives the first object stored, so the answer is stable for a given set; an empty set gives nil.
id any_object(id self, SEL) {
    const auto& objects = g_set_storage(self).objects;
    return objects.empty() ? nil : objects.front().get();
}

id all_objects(id self, SEL) {
    const auto& objects = g_set_storage(self).objects;
    return make_array(std::vector<id>(objects.begin(), objects.end()));
}

id member(id self, SEL, id object) {
    if (!object) return nil;
    // Returns the stored object, which may be a different instance from the argument when the two
    // are merely equal.
    for (const Ref<>& candidate : g_set_storage(self).objects)
        if (equal(candidate, object)) return candidate;
    return nil;
}

BOOL contains_object(id self, SEL, id object) { return member(self, nullptr, object) != nil; }

// Immutable: a copy is the same set.
id copy(id self, SEL) { return objc_retain(self); }

}  // namespace

void register_set() {
    // With a Foundation NSSet present, classes().set is not assigned here, and make_set relies on
    // that to tell the two kinds apart.
    if (objc_getClass("NSSet")) return;
    Class cls = objc_allocateClassPair(classes().ns_object, "NSSet", 0);
    g_set_storage.add_to(cls);
    objc::add_method(cls, "count"_sel, &count);
    objc::add_method(cls, "anyObject"_sel, &any_object);
    objc::add_method(cls, "allObjects"_sel, &all_objects);
    objc::add_method(cls, "member:"_sel, &member);
    objc::add_method(cls, "containsObject:"_sel, &contains_object);
    objc::add_method(cls, "copy"_sel, &copy);
    objc_registerClassPair(cls);
    classes().set = cls;
}

id make_set(const std::vector<id>& objects) {
    Class cls = objc_getClass("NSSet");
    if (cls && cls == classes().set) {
        id set = make_owned(cls);
        auto& stored = g_set_storage(set).objects;
        for (id object : objects) {
            // Keeps the elements distinct and non-nil: a, nil, a is stored as just a.
            if (!object || member(set, nullptr, object)) continue;
            stored.emplace_back(object);
        }
        return objc_autorelease(set);
    }
    // Foundation's own constructor also returns a set the caller does not own, so both branches
    // have the same ownership rule.
    return objc::send<id>(reinterpret_cast<id>(cls), "setWithArray:"_sel, make_array(objects));
}

}  // namespace uikit_impl
