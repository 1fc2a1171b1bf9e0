#pragma once

// Host control of the main queue: the simulated device, the simulator and tests
// drive the queue and its clock through this header; product code never does (it
// is not on the product's include path).
//
// The clock is virtual by default. It starts at a non-zero instant (one second), so
// that no real time ever equals DISPATCH_TIME_NOW, and moves only when the host
// advances it. use_real_time() switches, once and for good, to a clock that follows
// the host's monotonic clock from the current reading on.
//
// Turns: every executed item (a block, or one firing of a timer) is one turn of the
// main queue, and so is host-driven work run through run_as_turn (a touch delivered
// by the simulator). Turn observers run around each turn: the "before" callbacks in
// the order they were added, the "after" callbacks in the reverse order, so that a
// lower layer that registered first wraps the layers above it (UIKit lays out, then
// the autorelease pool is drained).
//
// Thread rule: the main thread is the thread that loaded this library (the process's
// initial thread). Every call that runs work (advance, run_due, run_for, run_until_idle,
// run_as_turn) must be made on it, and the draining calls never from inside a turn
// (the queue runs one item at a time); anything else is a programmer error and stops
// the process. Introspection and observer registration may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "dispatch/dispatch.h"
#include "objc/block.h"
#include "platform/export.h"

namespace dispatch_control {

// The queue's clock in nanoseconds.
PLATFORM_API dispatch_time_t now();

// Runs everything that falls due up to now + ns, in due-time order and
// first-scheduled first among equal times, setting the clock to each item's due time
// as it runs. Work scheduled meanwhile runs in the same call when it falls due within
// the window, also at the very instant being run. The clock ends at now + ns.
// Virtual clock only: on the real-time clock it is a programmer error.
PLATFORM_API void advance(std::uint64_t ns);
// Runs what is due now, including work that the items run schedule for now.
PLATFORM_API void run_due();
// Virtual clock: the same as advance. Real-time clock: runs due work as it falls due
// and sleeps in between until ns have passed; work enqueued from another thread
// wakes it.
PLATFORM_API void run_for(std::uint64_t ns);
// Advances the clock from due item to due item until no one-shot work is pending
// (blocks, and firings of one-shot timers), but not past now + limit_ns. Repeating
// timers fire on the way but never keep the queue busy. True when no one-shot work
// is left; false when the limit stopped it. On the real-time clock it waits for the
// work instead, as run_for does.
PLATFORM_API bool run_until_idle(std::uint64_t limit_ns);
// Runs the next item alone, whenever it falls due, as one turn, setting the clock to
// its due time (a time already past leaves the clock where it is): a debugger's
// single step. False, with nothing run, when nothing is scheduled. Virtual clock
// only: on the real-time clock it is a programmer error.
PLATFORM_API bool run_next_turn();

// Switches to the real-time clock; a second call changes nothing.
PLATFORM_API void use_real_time();
PLATFORM_API bool uses_real_time();

// Introspection.
// One-shot blocks queued (dispatch_async, dispatch_after) that have not run yet.
PLATFORM_API std::size_t pending_block_count();
PLATFORM_API bool has_pending_blocks();
// Resumed, uncancelled timers that have a firing scheduled, repeating or not.
PLATFORM_API std::size_t active_timer_count();
// The due time of the next item (block or timer firing), or nothing when idle.
PLATFORM_API std::optional<dispatch_time_t> next_due();
// The due time of the next one-shot work (a block or a one-shot timer's firing), or
// nothing.
PLATFORM_API std::optional<dispatch_time_t> next_one_shot_due();

// Turn hooks. Either block may be null. The returned id removes the pair again. Each
// turn uses the observers registered when it began, so an observer added or removed
// during a turn takes effect from the next one and before/after always come in pairs.
using TurnObserverId = std::uint64_t;
PLATFORM_API TurnObserverId add_turn_observer(Block<void()> before, Block<void()> after);
PLATFORM_API void remove_turn_observer(TurnObserverId id);
// Runs host-driven work as one turn of the main queue, on the main thread. Called
// inside a turn, the work simply runs as part of that turn.
PLATFORM_API void run_as_turn(Block<void()> work);
// True while a turn is running (on the main thread).
PLATFORM_API bool in_turn();
// True on the main thread.
PLATFORM_API bool is_main_thread();

}  // namespace dispatch_control
