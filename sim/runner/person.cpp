/*
 * Plays a finger's gestures as touch events, moving the clock between them. A tap, double tap,
 * long press or drag puts the finger down and lifts it within one call, while touch_down(),
 * touch_move() and touch_up() let a touch last across calls. A call that does not fit the finger's
 * current state returns the reason and sends no touch; an empty result means the gesture was
 * played.
 */
#include "runner/person.h"

#include "UIKit/uikit_touch_control.h"
#include "dispatch/dispatch_control.h"

namespace sim::runner {

bool Person::finger_down() const { return uikit_control::touch_is_down(); }

std::optional<std::string> Person::refuse_if_down() const {
    if (finger_down()) return "the finger is still down from `touch down`; lift it with `touch up` first";
    return std::nullopt;
}

std::optional<std::string> Person::tap(CGPoint point) {
    if (auto problem = refuse_if_down()) return problem;
    uikit_control::touch_down(point);
    advance_clock(tap_hold_ns);
    uikit_control::touch_up();
    dispatch_control::run_due();
    return std::nullopt;
}

std::optional<std::string> Person::double_tap(CGPoint point) {
    // The first tap has lifted the finger by the time the gap starts, so the gap runs from that
    // lift to the second touch.
    if (auto problem = tap(point)) return problem;
    advance_clock(double_tap_gap_ns);
    return tap(point);
}

std::optional<std::string> Person::long_press(CGPoint point, double seconds) {
    if (auto problem = refuse_if_down()) return problem;
    uikit_control::touch_down(point);
    advance_clock(seconds_to_ns(seconds));
    uikit_control::touch_up();
    dispatch_control::run_due();
    return std::nullopt;
}

std::optional<std::string> Person::drag(CGPoint from, CGPoint to, long steps) {
    if (auto problem = refuse_if_down()) return problem;
    // At least one step, so the division below has no zero divisor and the finger does reach `to`.
    if (steps < 1) steps = 1;
    uikit_control::touch_down(from);
    for (long i = 1; i <= steps; ++i) {
        advance_clock(drag_step_ns);
        // From x = 0 to 100 in 4 steps, the moves go to 25, 50, 75 and then `to` itself.
        double f = static_cast<double>(i) / static_cast<double>(steps);
        // The last step lands exactly on the end point, whatever the rounding.
        CGPoint p = i == steps ? to : CGPoint{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        uikit_control::touch_move(p);
    }
    // The finger rests on the end point for one more interval before it lifts, so a drag lasts
    // steps + 1 intervals.
    advance_clock(drag_step_ns);
    uikit_control::touch_up();
    dispatch_control::run_due();
    return std::nullopt;
}

std::optional<std::string> Person::touch_down(CGPoint point) {
    if (finger_down()) return "the finger is already down; `touch up` first";
    uikit_control::touch_down(point);
    dispatch_control::run_due();
    return std::nullopt;
}

std::optional<std::string> Person::touch_move(CGPoint point) {
    if (!finger_down()) return "no finger is down; `touch down X Y` first";
    uikit_control::touch_move(point);
    dispatch_control::run_due();
    return std::nullopt;
}

std::optional<std::string> Person::touch_up() {
    if (!finger_down()) return "no finger is down; `touch down X Y` first";
    uikit_control::touch_up();
    dispatch_control::run_due();
    return std::nullopt;
}

}  // namespace sim::runner
