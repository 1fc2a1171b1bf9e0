#pragma once

// The monkey's invariants, one table (invariants.cpp), each a test of the state
// JSON that `state` prints, checked after every event:
//
//   window-frames       every window's frame is finite and of positive size
//   overlay-contents    the overlay holds floating windows only (and, on a pad,
//                       its root view)
//   live-windows        once idle (no animation running, no one-shot work
//                       waiting), as many FWWindowView objects live as windows
//                       are open
//   closed-windows-freed  once idle with no window open (in an overlay that
//                       exists) and neither the switcher
//                       nor a quick-action menu showing, nothing of a window is
//                       alive: no FWWindowView, hosting view, and no more buttons,
//                       gesture recognisers, constraints or product objects than
//                       at boot
//
// and, beside the table, close-button: a tap on a window's close button that the
// runner did not refuse takes that window out of the overlay. Which window is
// which the state cannot tell (a window may be built during the tap, in the same
// place), so the runner follows the window itself and says whether it stayed.
//
// A violation names its invariant and carries `expect` lines that fail in the
// same way when a scenario is replayed to the same instant, so that `vantric-sim
// run` shows the failure without the monkey.
//
// Thread rule: pure functions.

#include <optional>
#include <string>
#include <vector>

#include "json/json_value.h"

namespace sim::monkey {

struct Violation {
    std::string invariant;
    std::string message;
    std::vector<std::string> expect_lines;
};

// The invariants' names, in the table's order, then close-button.
std::vector<std::string> invariant_names();

// `boot` is the state right after boot, which some invariants compare with.
std::optional<Violation> check_state(const json::Value& state, const json::Value& boot);

// After `button N close` was done: the state `before` the line, and whether the
// window it tapped is still among the floating windows.
std::optional<Violation> check_close(const json::Value& before, long window, bool still_open);

}  // namespace sim::monkey
