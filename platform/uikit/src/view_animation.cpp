// UIView's block animation class methods. The shorter forms send the full one, so a
// hook on it sees every animation.

#include "UIKit/UIView.h"
#include "animator.h"
#include "uikit_private.h"

namespace uikit_impl {

namespace {

// Offers the animator to programs as UIView class methods that take blocks. The full form passes
// its arguments straight on to animator::animate, and the shorter ones fill in no delay and no
// options. performWithoutAnimation: goes to the animator directly.
void animate_full(id, SEL, double duration, double delay, unsigned long options, Block<void()> animations,
                  Block<void(BOOL)> completion) {
    animator::animate(duration, delay, options, animations, completion);
}

void animate_with_completion(id self, SEL, double duration, Block<void()> animations, Block<void(BOOL)> completion) {
    // The literals are written 0.0 and 0ul because the argument types of the message are taken
    // from them and must match animate_full's double and unsigned long.
    objc::send(self, "animateWithDuration:delay:options:animations:completion:"_sel, duration, 0.0, 0ul, animations,
               completion);
}

void animate_plain(id self, SEL, double duration, Block<void()> animations) {
    // An empty block of the right type stands for having no completion.
    objc::send(self, "animateWithDuration:delay:options:animations:completion:"_sel, duration, 0.0, 0ul, animations,
               Block<void(BOOL)>());
}

void perform_without_animation(id, SEL, Block<void()> actions) { animator::perform_without_animation(actions); }

}  // namespace

void install_view_animation_methods(Class cls) {
    objc::add_class_method(cls, "animateWithDuration:delay:options:animations:completion:"_sel, &animate_full);
    objc::add_class_method(cls, "animateWithDuration:animations:completion:"_sel, &animate_with_completion);
    objc::add_class_method(cls, "animateWithDuration:animations:"_sel, &animate_plain);
    objc::add_class_method(cls, "performWithoutAnimation:"_sel, &perform_without_animation);
}

}  // namespace uikit_impl
