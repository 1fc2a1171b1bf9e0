#pragma once

// Arbitration among gesture recognisers: state changes and the rules around them
// (should-begin checks, waiting for required failures, exclusive recognition,
// cancelling the view's touches), the list of recognisers that follow a gesture,
// and resetting them once it is over. Main thread only.

#include <cstdint>
#include <vector>

#include "objc/objc.h"

namespace uikit_impl::gestures {

// The logic behind setState:. Impossible changes (changed while possible, began
// twice) are ignored.
void change_state(id recognizer, long to);
// The recogniser receives the touch for the rest of its sequence.
void receive_touch(id recognizer, id touch);
bool holds(id recognizer, id touch);
// The recognisers that received the touch, deepest first.
std::vector<id> holders_of(id touch);
// Holds the touch and is possible, began or changed: it hears the touch's events.
bool follows(id recognizer, id touch);
// Whether a recogniser that holds the touch, has the delay setting and is still
// possible keeps the view's touchesBegan (`began`) or touchesEnded back.
bool holds_back(id touch, bool began);
// The recogniser left its view: its gesture is dropped without action messages.
void drop_gesture(id recognizer);
// The views of the subtree left their window: their recognisers' begun gestures
// are cancelled (one action, while the views are still alive) and possible ones fail.
void end_gestures_in_subtree(id view);
// enabled went to NO: a begun gesture is cancelled, a possible one fails.
void disable(id recognizer);
// Recognisers waiting for others to fail begin or fail as those resolved.
void resolve_waits();
// Recognisers whose gesture is over (ended, cancelled or failed, every touch ended)
// go back to possible and are sent reset.
void reset_finished();
// Grows with every state change, so that settling can run until nothing moves.
std::uint64_t change_count();

}  // namespace uikit_impl::gestures
