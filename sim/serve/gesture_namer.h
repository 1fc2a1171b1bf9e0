#pragma once

// GestureNamer: the recorder's names for what a finger did. Before a touch goes
// down it notes what lies under the finger (a window's button, title bar or stretch
// handle, a switcher card, a home-screen icon), as hit testing will find it; when
// the finger lifts it names the whole gesture with the scenario line that replays
// it exactly where one does:
//
//   button N close|min|max   a tap on the button (lifted within the tap's time and
//                            movement, never leaving the button)
//   title N tap              a tap on the title bar, likewise
//   title N drag DX DY STEPS a drag of the title bar; the distance and steps are
//                            chosen so that the replayed drag, which begins its pan
//                            at its own first step, leaves the window where the
//                            person's drag left it (checked, else no name)
//   longpress-card ID HOLD   a press on a card held still
//
// Anything else (a stretch, whose every step rounds, a drag that wandered off a
// button, a press on nothing named) stays raw `touch` lines, with a comment saying
// what was under the finger.
//
// Thread rule: main thread only; reads the live view tree and changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"
#include "objc/ref.h"
#include "scenario/scenario.h"

namespace sim::serve {

struct TouchTarget {
    enum class Kind { nothing, other, button, title_bar, stretch_handle, card, icon };
    Kind kind = Kind::nothing;
    long window = -1;
    scenario::WindowPart part = scenario::WindowPart::close;
    std::string bundle_identifier;
    // "the close button of window 0 \"Notes\"", "the Notes card"; empty for nothing.
    std::string words;
    // A button's screen rectangle; a title bar's point as `title N drag` finds it,
    // and whether `title N tap` finds one.
    CGRect button_rect{};
    CGPoint title_point{};
    bool title_tappable = false;
    // For title drags: the window, its centre in its superview at touch-down.
    WeakRef<UIView> window_view;
    CGPoint window_centre{};
};

// What a touch going down at `point` (screen points) reaches.
TouchTarget find_touch_target(CGPoint point);

struct TouchSample {
    std::uint64_t at = 0;  // device clock, nanoseconds
    CGPoint point{};
};

struct Gesture {
    TouchTarget target;
    TouchSample down;
    std::vector<TouchSample> moves;
    TouchSample up;
};

struct NamedLine {
    std::string line;
    // The replayed line's own share of the clock.
    std::uint64_t replay_ns = 0;
};

// The line that replays the gesture, read just after the finger lifted; nothing
// when only raw touches do.
std::optional<NamedLine> name_gesture(const Gesture& gesture);

// The distance and steps of a `title N drag` from `start` (the title point) that
// takes a window centred at `centre` to `wanted_centre` (both in its superview,
// into which `convert` maps screen points), trying `preferred_steps` first, then
// fewer, then more; nothing when no steps up to 120 do it exactly.
// Exposed for tests.
struct TitleDrag {
    CGPoint distance{};
    long steps = 0;
};
using ToSuperview = CGPoint (*)(void* context, CGPoint screen_point);
std::optional<TitleDrag> solve_title_drag(CGPoint start, CGPoint centre, CGPoint wanted_centre, long preferred_steps,
                                          ToSuperview convert, void* context);

}  // namespace sim::serve
