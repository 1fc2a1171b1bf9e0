// Hit testing with the platform's rules. Every step that a subclass may change is a
// message: the receiver's own state is read through its getters, and subviews are
// asked with hitTest:withEvent: in their own coordinates.

#include <vector>

#include "UIKit/UIView.h"
#include "animator.h"
#include "view_geometry.h"
#include "view_state.h"

namespace uikit_impl {

namespace {

BOOL point_inside(id self, SEL, CGPoint point, id) { return CGRectContainsPoint(view_state(self).bounds, point); }

// A view being animated takes no touches until the animation ends, unless its block
// allowed user interaction.
bool animating(id view) {
    return animator::takes_no_touches(view) || animator::takes_no_touches(view_state(view).layer.get());
}

id hit_test(id self, SEL, CGPoint point, id event) {
    if (objc::send<BOOL>(self, "isHidden"_sel) || !objc::send<BOOL>(self, "isUserInteractionEnabled"_sel) ||
        objc::send<double>(self, "alpha"_sel) < 0.01 || animating(self))
        return nil;
    if (!objc::send<BOOL>(self, "pointInside:withEvent:"_sel, point, event)) return nil;
    // Front to back; a snapshot, since an override may change the tree.
    const std::vector<Ref<>> subviews = view_state(self).subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        const CGPoint inside = point_from_superview(view_state(*it), point);
        if (id hit = objc::send<id>(it->get(), "hitTest:withEvent:"_sel, inside, event)) return hit;
    }
    return self;
}

}  // namespace

void install_view_hit_testing_methods(Class cls) {
    objc::add_method(cls, "pointInside:withEvent:"_sel, &point_inside);
    objc::add_method(cls, "hitTest:withEvent:"_sel, &hit_test);
}

}  // namespace uikit_impl
