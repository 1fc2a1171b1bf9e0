#pragma once

// Targets: the screen points a person would touch to reach a part of the screen,
// found from the live view tree (view read-outs and coordinate conversion) and the
// home screen's read-outs (cards, icons, menu rows). Finding a point touches
// nothing, and a point is given only when a touch there would reach the target
// through hit testing: a target that is covered (a card under a floating window, a
// button under another window's), off screen, hidden or of no size answers why
// instead ("the maximise button of window 0 \"Notes\" is covered by the minimise
// button of window 1 \"Maps\""), so no touch lands elsewhere unnoticed.
//
// Thread rule: main thread only.

#include <optional>
#include <string>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"
#include "scenario/scenario.h"

namespace sim::runner {

struct Target {
    std::optional<CGPoint> point;
    std::string error;  // when there is no point
};

// Floating window N (0 the backmost); nil with a reason when there is none.
UIView* floating_window(long n, std::string* error);
// A window's name for messages: "window 0 \"Notes\"".
std::string window_label(long n, UIView* window);

// The centre of the window's close, minimise or maximise button.
Target button_point(UIView* window, scenario::WindowPart part);
// A point of the title bar where the bar itself takes the touch (not a button):
// its centre when that is free, else the nearest free point along its middle line.
Target title_tap_point(UIView* window);
// The same for a drag, which may also begin on a part of the bar (its pan sees
// touches on its buttons): the bar's centre when no point of it is free.
Target title_drag_point(UIView* window);
// The centre of the stretch handle.
Target stretch_point(UIView* window);

// The centre of the app's card in the open switcher.
Target card_point(const std::string& bundle_identifier);
// The centre of the app's home-screen icon.
Target icon_point(const std::string& bundle_identifier);
// The centre of the open quick-action menu's row with this title.
Target menu_row_point(const std::string& title);

// The centre of a view's bounds in screen points.
CGPoint screen_centre(UIView* view);

}  // namespace sim::runner
