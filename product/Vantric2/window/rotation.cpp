// Turning a window view to a device orientation. Nothing in the system sends these;
// they are part of the window's message interface.

#include "UIKit/UIKit.h"
#include "objc/message.h"
#include "window/window_view.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

// 3π/2 rounded to single precision, then widened.
constexpr double landscape_right_angle = double(4.71238899230957f);

// The argument is a device orientation: its landscape right is 4, where the
// interface orientation of that name is 3.
void rotate_window(id self, SEL, UIDeviceOrientation orientation) {
    double angle = 0;
    if (orientation == UIDeviceOrientationPortrait)
        angle = 0;
    else if (orientation == UIDeviceOrientationLandscapeRight)
        angle = landscape_right_angle;
    else
        return;
    send(self, "setTransform:"_sel, CGAffineTransformMakeRotation(angle));
}

void size_change_long_press(id self, SEL, id recognizer) {
    if (send<UIGestureRecognizerState>(recognizer, "state"_sel) != UIGestureRecognizerStateBegan) return;
    id device = send<id>(objc_getClass("UIDevice"), "currentDevice"_sel);
    // Taken as a 32-bit value, then widened.
    int orientation = int(send<UIDeviceOrientation>(device, "orientation"_sel));
    send(self, "rotateWindow:"_sel, UIDeviceOrientation(orientation));
}

}  // namespace

void add_rotation_methods(Class cls) {
    add_method(cls, "rotateWindow:"_sel, &rotate_window);
    add_method(cls, "sizeChangeLongPressAction:"_sel, &size_change_long_press);
}

}  // namespace window
