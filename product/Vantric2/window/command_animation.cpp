/*
 * Runs a command's changes inside one UIKit animation and chains the optional hook and the
 * window's relayout onto its completion.
 */
#include "window/command_animation.h"

#include "UIKit/UIKit.h"
#include "objc/message.h"
#include "objc/ref.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {
constexpr UIViewAnimationOptions no_animation_options = 0;
}  // namespace

void run_command_animation(id window, Block<void()> changes, Block<void()> before_layout) {
    Ref<> held = window;
    Block<void(BOOL)> completion = [held, before_layout](BOOL) {
        // The default argument is an empty block, which tests false; maximise relies on this.
        if (before_layout) before_layout();
        send(held, "layoutSubviews"_sel);
    };
    send(objc_getClass("UIView"), "animateWithDuration:delay:options:animations:completion:"_sel,
         command_animation_duration, 0.0, no_animation_options, changes, completion);
}

}  // namespace window
