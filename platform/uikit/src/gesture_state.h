#pragma once

// The C++ state of a UIGestureRecognizer: its targets, settings, the touches of the
// gesture it follows, and where that gesture is. The state machines of the built-in
// recognisers keep their own state next to it. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIGestureRecognizer.h"
#include "uikit_private.h"

namespace uikit_impl {

struct GestureTarget {
    id target;  // not owned, as on the platform
    SEL action;
};

struct GestureState {
    long state = UIGestureRecognizerStatePossible;
    // A begin (or a recognition) held back until the recognisers this one waits for
    // have failed; the state reads possible meanwhile.
    std::optional<long> pending;
    std::vector<GestureTarget> targets;
    WeakRef<objc_object> view;
    WeakRef<objc_object> delegate;
    std::vector<WeakRef<objc_object>> required_to_fail;
    std::vector<Ref<>> touches;  // received in the current gesture, ended ones included
    bool involved = false;       // in the arbiter's list of recognisers with a gesture
    bool enabled = true;
    bool cancels_touches_in_view = true;
    bool delays_touches_began = false;
    bool delays_touches_ended = true;
    bool has_location = false;
    CGPoint location{0, 0};  // screen coordinates, of the latest touch received
    std::uint64_t timer_generation = 0;
};

extern objc::IvarBlock<GestureState> g_gesture_storage;
inline GestureState& gesture_state(id recognizer) { return g_gesture_storage(recognizer); }

inline bool is_gesture_recognizer(id object) { return is_kind(object, classes().gesture_recognizer); }

// Runs `fire` on the main queue `seconds` from now, as a touch delivery of its own,
// unless the recogniser is freed, reset or given another timer first.
void start_gesture_timer(id recognizer, double seconds, void (*fire)(id recognizer));
void cancel_gesture_timer(id recognizer);

// The recogniser's screen location in `view`'s coordinates (nil: the window of the
// recogniser's view).
CGPoint gesture_location_in(id recognizer, CGPoint screen_point, id view);
// And back: a point of `view`'s coordinates (nil as above) in screen coordinates.
CGPoint gesture_point_to_screen(id recognizer, CGPoint point, id view);

}  // namespace uikit_impl
