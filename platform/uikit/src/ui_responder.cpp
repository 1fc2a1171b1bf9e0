// UIResponder: the root of views, controllers and the application. Touch handling
// is added by the event layer.

#include "UIKit/UIResponder.h"
#include "uikit_private.h"

namespace uikit_impl {

namespace {

id next_responder(id, SEL) { return nil; }

}  // namespace

void register_responder() {
    Class cls = objc_allocateClassPair(classes().ns_object, "UIResponder", 0);
    objc::add_method(cls, "nextResponder"_sel, &next_responder);
    objc_registerClassPair(cls);
    classes().responder = cls;
}

}  // namespace uikit_impl
