#pragma once

// Touches on the parts of floating window N (N counts the overlay's floating
// windows in subview order, 0 the backmost), at points found in the live view
// tree: button, title (tap, drag), stretch (drag, doubletap).
//
// Thread rule: main thread only.

#include "verbs/verb_table.h"

namespace sim::verbs::window_parts {

extern const Handlers button, title_tap, title_drag, stretch_drag, stretch_doubletap;

}  // namespace sim::verbs::window_parts
