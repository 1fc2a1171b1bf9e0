// Moving and resizing: the title bar drags and raises the window; the stretch
// handle resizes it from a fixed top-left corner, freely or keeping the app's
// aspect ratio, and a double tap on it fits the height and flips the lock.

#include <algorithm>
#include <cmath>

#include "UIKit/UIKit.h"
#include "objc/message.h"
#include "window/command_animation.h"
#include "window/size_floor.h"
#include "window/theme.h"
#include "window/window_view.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

// The stretch handle's look with the aspect lock off: clear, with a border.
constexpr double unlocked_border_width = 2.0;

CGPoint location(id recognizer, id view) { return send<CGPoint>(recognizer, "locationInView:"_sel, view); }

void raise(id self) { send(send<id>(self, "superview"_sel), "bringSubviewToFront:"_sel, self); }

// The hosted app's displayed height per point of width, from the live scene. Not
// finite when the scene has a zero side or there is no scene.
double content_ratio(id self) {
    CGRect f = send<CGRect>(self, "contentViewFrame"_sel);
    double w = f.size.width, h = f.size.height;
    bool portrait = send<UIInterfaceOrientation>(self, "contentViewOrientation"_sel) == UIInterfaceOrientationPortrait;
    return portrait ? h / w : w / h;
}

// One side after a stretch step. Shrinking stops at the floor (or where the side
// already was, when it started below it), so a side never reaches zero, and a
// zero change always leaves the side as it was.
double stretched(double old_side, double delta, double floor) {
    double next = old_side + delta;
    if (delta >= 0 || next >= floor) return next;
    return std::max(next, std::min(old_side, floor));
}

double title_bar_height(id self) { return send<CGRect>(record(self).titleBar, "frame"_sel).size.height; }

void title_bar_tap(id self, SEL, id) { raise(self); }

void title_bar_pan(id self, SEL, id recognizer) {
    WindowRecord& r = record(self);
    id superview = send<id>(self, "superview"_sel);
    if (send<UIGestureRecognizerState>(recognizer, "state"_sel) == UIGestureRecognizerStateBegan) {
        CGPoint p = location(recognizer, superview);
        CGPoint c = send<CGPoint>(self, "center"_sel);
        r.offset = CGPointMake(p.x - c.x, p.y - c.y);
        raise(self);
    }
    CGPoint p = location(recognizer, superview);
    send(self, "setCenter:"_sel, CGPointMake(p.x - r.offset.x, p.y - r.offset.y));
}

void size_change_pan(id self, SEL, id recognizer) {
    WindowRecord& r = record(self);
    if (send<UIGestureRecognizerState>(recognizer, "state"_sel) == UIGestureRecognizerStateBegan) {
        r.prevPos = location(recognizer, self);
        r.oldFrame = send<CGRect>(self, "frame"_sel);
    }
    CGPoint p = location(recognizer, self);
    const CGSize old_size = r.oldFrame.size;
    float dx = float(p.x - r.prevPos.x);
    double width = stretched(old_size.width, dx, minimum_window_width);
    float dy = 0;
    if (r.isAspectLock) {
        // The height follows the width change that was applied, so a drag that meets
        // the floor keeps the ratio.
        double applied_dx = width == old_size.width + dx ? double(dx) : width - old_size.width;
        dy = float(content_ratio(self) * applied_dx);
    } else {
        dy = float(p.y - r.prevPos.y);
    }
    double height = stretched(old_size.height, dy, minimum_window_height(title_bar_height(self)));
    // The finished size is what must be sound: a ratio that is not finite, or one so
    // large that the single-precision step overflows, leaves the height as it is.
    if (!std::isfinite(height)) height = old_size.height;
    send(self, "setFrame:"_sel, CGRectMake(r.oldFrame.origin.x, r.oldFrame.origin.y, width, height));
    r.oldFrame = send<CGRect>(self, "frame"_sel);
    r.prevPos = location(recognizer, self);
    raise(self);
    // Laid out now, so the content is rescaled within the step. Through UIKit's
    // request rather than a bare layoutSubviews: the new size has already asked for
    // a layout, which a bare call would leave for a second pass at the end of the
    // turn; this pass answers both.
    send(self, "setNeedsLayout"_sel);
    send(self, "layoutIfNeeded"_sel);
}

void show_lock(id self, bool locked) {
    id handle = record(self).sizeChanger;
    id fill = locked ? theme().stretch_button.color.get() : send<id>(objc_getClass("UIColor"), "clearColor"_sel);
    send(handle, "setBackgroundColor:"_sel, fill);
    send(send<id>(handle, "layer"_sel), "setBorderWidth:"_sel, locked ? 0.0 : unlocked_border_width);
}

void size_change_double_tap(id self, SEL, id) {
    double ratio = content_ratio(self);
    Ref<> held = self;
    run_command_animation(self, [held, ratio] {
        CGRect f = send<CGRect>(held, "frame"_sel);
        double bar = title_bar_height(held);
        // A fit that is not finite (no finite ratio, or one that overflows times the
        // width) keeps the height; a finite one stays on the floor.
        double fitted = ratio * f.size.width + bar;
        if (std::isfinite(fitted)) f.size.height = std::max(fitted, minimum_window_height(bar));
        send(held, "setFrame:"_sel, f);
    });
    WindowRecord& r = record(self);
    r.isAspectLock = !r.isAspectLock;
    show_lock(self, r.isAspectLock);
}

}  // namespace

void add_gesture_methods(Class cls) {
    add_method(cls, "titleBarPanAction:"_sel, &title_bar_pan);
    add_method(cls, "titleBarTapAction:"_sel, &title_bar_tap);
    add_method(cls, "sizeChangePan:"_sel, &size_change_pan);
    add_method(cls, "sizeChangeDoubleTap:"_sel, &size_change_double_tap);
}

}  // namespace window
