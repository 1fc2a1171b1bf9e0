#pragma once

// The C++ state of a UITouch and of the touch event. Main thread only.

#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "uikit_private.h"

namespace uikit_impl {

struct TouchState {
    CGPoint location{0, 0};  // screen coordinates
    CGPoint previous{0, 0};
    CGPoint down_location{0, 0};
    Ref<> view;    // the hit view; nil when no window took the touch
    Ref<> window;  // the hit view's window when the touch began
    long phase = 0;
    unsigned long tap_count = 1;
    double timestamp = 0;  // seconds on the main queue's clock
};

extern objc::IvarBlock<TouchState> g_touch_storage;
inline TouchState& touch_state(id touch) { return g_touch_storage(touch); }

// Makes an owned touch at a screen point at the current time.
id make_touch(CGPoint screen_point);
// The touch's screen location in `view`'s coordinates; nil names the touch's window.
CGPoint touch_location_in(CGPoint screen_point, id touch, id view);

struct EventState {
    double timestamp = 0;
    std::vector<Ref<>> touches;  // the touches of the screen now
};

extern objc::IvarBlock<EventState> g_event_storage;
inline EventState& event_state(id event) { return g_event_storage(event); }

// The touch event every touch delivery carries, made on first use and kept.
id touch_event();

}  // namespace uikit_impl
