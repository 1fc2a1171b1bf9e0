// Turning a window view to a device orientation. Nothing in the system sends these;
// they are part of the window's message interface.

#include "objc/message.h"
#include "window/window_view.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

constexpr long portrait = 1;
constexpr long landscape_right = 4;
// 3π/2 rounded to single precision, then widened.
constexpr double landscape_right_angle = double(4.71238899230957f);

void rotate_window(id self, SEL, long orientation) {
    double angle = 0;
    if (orientation == portrait)
        angle = 0;
    else if (orientation == landscape_right)
        angle = landscape_right_angle;
    else
        return;
    send(self, "setTransform:"_sel, CGAffineTransformMakeRotation(angle));
}

void size_change_long_press(id self, SEL, id recognizer) {
    if (send<long>(recognizer, "state"_sel) != 1) return;
    id device = send<id>(objc_getClass("UIDevice"), "currentDevice"_sel);
    int orientation = int(send<long>(device, "orientation"_sel));
    send(self, "rotateWindow:"_sel, long(orientation));
}

}  // namespace

void add_rotation_methods(Class cls) {
    add_method(cls, "rotateWindow:"_sel, &rotate_window);
    add_method(cls, "sizeChangeLongPressAction:"_sel, &size_change_long_press);
}

}  // namespace window
