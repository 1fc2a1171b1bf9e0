// NSNotificationCenter: synchronous delivery to weakly held observers, in
// registration order. Main thread only.

#include "Foundation/NSNotification.h"

#include <memory>
#include <vector>

#include "foundation_classes.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

namespace {

// Keeps a list of who wants which notification and delivers posts by direct message sends. Posting
// first drops entries with dead observers, then picks the matching registrations, then calls each
// observer in turn. Registrations are shared between the center's list and a running delivery, so
// the removed flag set by a removal is seen by that delivery. The other post methods build a
// notification and end in post_notification.
struct Registration {
    WeakRef<objc_object> observer;
    SEL selector = nullptr;
    Ref<> name;  // nil: every name
    // A sender filter is weak as well; once its sender is gone nothing matches.
    WeakRef<objc_object> sender;
    bool filters_sender = false;
    // Set whenever an entry leaves the list, because a delivery may still hold the entry in its
    // own vector.
    bool removed = false;
};

struct CenterState {
    // Shared so that a delivery in progress sees removals made during it.
    std::vector<std::shared_ptr<Registration>> registrations;
};

objc::IvarBlock<CenterState> s_storage;

// Purges entries whose observer has gone. Both adding and posting call it, so dead entries do not
// pile up.
void forget_dead(CenterState& state) {
    std::erase_if(state.registrations, [](const std::shared_ptr<Registration>& r) {
        if (r->observer.get()) return false;
        r->removed = true;
        return true;
    });
}

bool matches(const Registration& r, id name, id sender) {
    if (r.removed) return false;
    if (r.name && string_text(r.name) != string_text(name)) return false;
    if (r.filters_sender) {
        id wanted = r.sender.get();
        // The test for a vanished sender comes first: without it, a post with a nil sender would
        // equal the cleared weak reference and match.
        if (!wanted || wanted != sender) return false;
    }
    return true;
}

id default_center(id cls, SEL) {
    // Lives for the process, as on the platform.
    static id center = objc::send<id>(objc::send<id>(cls, "alloc"_sel), "init"_sel);
    return center;
}

void add_observer(id self, SEL, id observer, SEL selector, id name, id sender) {
    if (!observer || !selector) return;
    if (name && !is_kind(name, string_class())) return;
    CenterState& state = s_storage(self);
    forget_dead(state);
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->selector = selector;
    // A copy keeps the filter fixed if the caller later changes a mutable name.
    if (name) registration->name = adopt(objc::send<id>(name, "copy"_sel));
    registration->sender = sender;
    // Recorded separately because a nil weak sender could mean either no filter or a sender that
    // has died.
    registration->filters_sender = sender != nil;
    state.registrations.push_back(std::move(registration));
}

// Removes the observer's entries that fit the given name and sender, where nil fits everything. A
// given name or sender only removes entries registered with that same one: asking for name "A"
// leaves an entry that was registered for every name. Entries with dead observers are dropped on
// the way.
void remove_matching(id self, id observer, id name, id sender) {
    if (!observer) return;
    CenterState& state = s_storage(self);
    std::erase_if(state.registrations, [&](const std::shared_ptr<Registration>& r) {
        id current = r->observer.get();
        bool gone = !current || (current == observer && (!name || (r->name && string_text(r->name) == string_text(name))) &&
                                 (!sender || r->sender.get() == sender));
        if (gone) r->removed = true;
        return gone;
    });
}
void remove_observer(id self, SEL, id observer) { remove_matching(self, observer, nil, nil); }
void remove_observer_for_name(id self, SEL, id observer, id name, id sender) {
    if (name && !is_kind(name, string_class())) return;
    remove_matching(self, observer, name, sender);
}

void post_notification(id self, SEL, id notification) {
    if (!is_kind(notification, notification_class())) return;
    // Held for the whole delivery, since an observer may release the last other reference to it.
    Ref<> kept(notification);
    id name = objc::send<id>(notification, "name"_sel);
    id sender = objc::send<id>(notification, "object"_sel);
    if (!is_kind(name, string_class())) return;
    CenterState& state = s_storage(self);
    forget_dead(state);
    // Chosen before the first delivery: observers added meanwhile wait for the next one.
    std::vector<std::shared_ptr<Registration>> chosen;
    for (const auto& r : state.registrations)
        if (matches(*r, name, sender)) chosen.push_back(r);
    // Handlers may add or remove observers, which changes the center's list; walking the separate
    // vector keeps this loop valid.
    for (const auto& r : chosen) {
        // An earlier observer in this same delivery may have removed this one.
        if (r->removed) continue;
        // A strong reference keeps the observer alive until its method returns, even if the
        // handler drops the last other one.
        Ref<> observer(r->observer.get());
        if (!observer) continue;
        objc::send_as<void(id)>(observer, r->selector, notification);
    }
}

void post_notification_name(id self, SEL, id name, id sender, id user_info) {
    // Checked before allocating, because the initializer would give nil for such a name.
    if (!is_kind(name, string_class())) return;
    Ref<> notification = adopt(objc::send<id>(objc::send<id>(notification_class(), "alloc"_sel),
                                              "initWithName:object:userInfo:"_sel, name, sender, user_info));
    post_notification(self, nullptr, notification);
}
void post_name_object(id self, SEL, id name, id sender) { post_notification_name(self, nullptr, name, sender, nil); }

}  // namespace

void register_notification_center() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSNotificationCenter", 0);
    s_storage.add_to(cls);
    objc::add_class_method(cls, "defaultCenter"_sel, &default_center);
    objc::add_method(cls, "addObserver:selector:name:object:"_sel, &add_observer);
    objc::add_method(cls, "removeObserver:"_sel, &remove_observer);
    objc::add_method(cls, "removeObserver:name:object:"_sel, &remove_observer_for_name);
    objc::add_method(cls, "postNotification:"_sel, &post_notification);
    objc::add_method(cls, "postNotificationName:object:"_sel, &post_name_object);
    objc::add_method(cls, "postNotificationName:object:userInfo:"_sel, &post_notification_name);
    objc_registerClassPair(cls);
}

}  // namespace foundation
