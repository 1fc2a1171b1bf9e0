#pragma once

// Person: a finger on the simulated screen with the timing of a person, on top of
// UIKit's touch input. Every touch event is one main-queue turn; between events the
// main queue's clock advances and runs all work that falls due (a long press's
// timer, a delayed step), as it would while a finger is held.
//
//   tap         down, 0.05 s, up                                  clock +0.05 s
//   double tap  tap, 0.1 s, tap (the second goes down 0.15 s
//               after the first)                                 clock +0.2 s
//   long press  down, hold (0.6 s unless told), up               clock +hold
//   drag        down, then STEPS moves each 16 ms after the one
//               before, then 16 ms and up                        clock +(STEPS+1) x 16 ms
//
// Points are in screen points. A gesture while the finger is already down (from
// a scenario's `touch down`) is refused with a reason rather than started.
//
// Thread rule: main thread only, never from inside a main-queue turn.

#include <cstdint>
#include <optional>
#include <string>

#include "CoreGraphics/CoreGraphics.h"
#include "runner/clock.h"

namespace sim::runner {

inline constexpr std::uint64_t tap_hold_ns = 50'000'000;
inline constexpr std::uint64_t double_tap_gap_ns = 100'000'000;
inline constexpr std::uint64_t drag_step_ns = 16'000'000;

class Person {
public:
    // Each answers the reason when the gesture cannot start.
    std::optional<std::string> tap(CGPoint point);
    std::optional<std::string> double_tap(CGPoint point);
    std::optional<std::string> long_press(CGPoint point, double seconds);
    std::optional<std::string> drag(CGPoint from, CGPoint to, long steps);

    std::optional<std::string> touch_down(CGPoint point);
    std::optional<std::string> touch_move(CGPoint point);
    std::optional<std::string> touch_up();

    bool finger_down() const;

private:
    std::optional<std::string> refuse_if_down() const;
};

}  // namespace sim::runner
