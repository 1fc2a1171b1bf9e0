// UIEvent: a minimal event with its time; the event layer adds touches.

#include "UIKit/UIEvent.h"
#include "dispatch/dispatch_control.h"
#include "uikit_private.h"

namespace uikit_impl {

namespace {

struct EventState {
    double timestamp = 0;
};
objc::IvarBlock<EventState> g_event_storage;

id init(id self, SEL) {
    self = objc::send_super<id>(classes().event, self, "init"_sel);
    if (self) g_event_storage(self).timestamp = double(dispatch_control::now()) / 1e9;
    return self;
}

double timestamp(id self, SEL) { return g_event_storage(self).timestamp; }

}  // namespace

void register_event() {
    Class cls = objc_allocateClassPair(classes().ns_object, "UIEvent", 0);
    g_event_storage.add_to(cls);
    objc::add_method(cls, "init"_sel, &init);
    objc::add_method(cls, "timestamp"_sel, &timestamp);
    objc_registerClassPair(cls);
    classes().event = cls;
}

}  // namespace uikit_impl
