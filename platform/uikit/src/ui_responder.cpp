// UIResponder: the root of views, controllers and the application. Touches that a
// responder does not handle travel on along the responder chain.

#include "UIKit/UIResponder.h"
#include "uikit_private.h"

namespace uikit_impl {

namespace {

id next_responder(id, SEL) { return nil; }

void pass_touches_on(id self, SEL sel, id touches, id event) {
    if (id next = objc::send<id>(self, "nextResponder"_sel)) objc::send(next, sel, touches, event);
}

}  // namespace

void register_responder() {
    Class cls = objc_allocateClassPair(classes().ns_object, "UIResponder", 0);
    objc::add_method(cls, "nextResponder"_sel, &next_responder);
    objc::add_method(cls, "touchesBegan:withEvent:"_sel, &pass_touches_on);
    objc::add_method(cls, "touchesMoved:withEvent:"_sel, &pass_touches_on);
    objc::add_method(cls, "touchesEnded:withEvent:"_sel, &pass_touches_on);
    objc::add_method(cls, "touchesCancelled:withEvent:"_sel, &pass_touches_on);
    objc_registerClassPair(cls);
    classes().responder = cls;
}

}  // namespace uikit_impl
