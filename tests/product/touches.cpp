// Touches with the timing of a person: a tap lifts after 0.05 s, a drag moves in
// steps of one turn each, 16 ms apart.

#include "UIKit/uikit_touch_control.h"
#include "booted_device.h"

namespace product_test {

void touch_down(CGPoint point) { uikit_control::touch_down(point); }
void touch_move(CGPoint point) { uikit_control::touch_move(point); }
void touch_up() { uikit_control::touch_up(); }

void tap(CGPoint point) {
    uikit_control::touch_down(point);
    advance(0.05);
    uikit_control::touch_up();
}

void long_press(CGPoint point, double seconds) {
    uikit_control::touch_down(point);
    advance(seconds);
    uikit_control::touch_up();
}

void drag(CGPoint from, CGPoint to, int steps) {
    uikit_control::touch_down(from);
    for (int i = 1; i <= steps; ++i) {
        advance(0.016);
        double t = double(i) / steps;
        uikit_control::touch_move(CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
    }
    uikit_control::touch_up();
}

}  // namespace product_test
