// NSNotification: a name, a sender and optional user information, held strongly.

#include "Foundation/NSNotification.h"

#include "foundation_classes.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

namespace {

// Stores what a notification carries and builds it in one initializer, which both class methods
// call directly before autoreleasing the result. The name must be a string, or no notification is
// made. The three accessors return the stored pointers without a retain, so a caller relies on the
// notification staying alive.
struct NotificationState {
    Ref<> name;
    Ref<> object;
    Ref<> user_info;
};

objc::IvarBlock<NotificationState> s_storage;
Class s_notification = Nil;

id init_with_name(id self, SEL, id name, id object, id user_info) {
    if (!is_kind(name, string_class())) {
        // The initializer owns its receiver, so on failure it has to release it before returning
        // nil.
        objc_release(self);
        return nil;
    }
    NotificationState& state = s_storage(self);
    // Copying protects against a mutable name changed later; adopt takes over the reference that
    // copy returns.
    state.name = adopt(objc::send<id>(name, "copy"_sel));
    state.object = object;
    // Anything but a dictionary is dropped, and the notification is still created.
    state.user_info = is_kind(user_info, dictionary_class()) ? user_info : nil;
    return self;
}
id notification_with_name(id cls, SEL, id name, id object) {
    return objc_autorelease(init_with_name(alloc_instance(cls), nullptr, name, object, nil));
}
id notification_with_user_info(id cls, SEL, id name, id object, id user_info) {
    return objc_autorelease(init_with_name(alloc_instance(cls), nullptr, name, object, user_info));
}

id name(id self, SEL) { return s_storage(self).name.get(); }
id object(id self, SEL) { return s_storage(self).object.get(); }
id user_info(id self, SEL) { return s_storage(self).user_info.get(); }

}  // namespace

Class notification_class() { return s_notification; }

void register_notification() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSNotification", 0);
    // The runtime accepts new instance variables only before the class is registered.
    s_storage.add_to(cls);
    objc::add_class_method(cls, "notificationWithName:object:"_sel, &notification_with_name);
    objc::add_class_method(cls, "notificationWithName:object:userInfo:"_sel, &notification_with_user_info);
    objc::add_method(cls, "initWithName:object:userInfo:"_sel, &init_with_name);
    objc::add_method(cls, "name"_sel, &name);
    objc::add_method(cls, "object"_sel, &object);
    objc::add_method(cls, "userInfo"_sel, &user_info);
    objc_registerClassPair(cls);
    s_notification = cls;
}

}  // namespace foundation
