#pragma once

// A person's hands at screen points, and time passing: wait, touch down/move/up,
// tap, doubletap, longpress, drag. Their share of the clock is the person's
// (runner/person.h).
//
// Thread rule: main thread only.

#include "verbs/verb_table.h"

namespace sim::verbs::touches {

extern const Handlers wait, touch_down, touch_move, touch_up, tap, doubletap, longpress, drag;

}  // namespace sim::verbs::touches
