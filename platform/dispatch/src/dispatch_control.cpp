// The host's controls, forwarded to the main queue.

#include "dispatch/dispatch_control.h"

#include "main_queue.h"

using dispatch_impl::MainQueue;

namespace dispatch_control {

dispatch_time_t now() { return MainQueue::shared().clock().now(); }

void advance(std::uint64_t ns) { MainQueue::shared().advance(ns); }
void run_due() { MainQueue::shared().run_due(); }
void run_for(std::uint64_t ns) { MainQueue::shared().run_for(ns); }
// The limit is a duration counted from the current reading, not an instant on the clock.
bool run_until_idle(std::uint64_t limit_ns) { return MainQueue::shared().run_until_idle(limit_ns); }
bool run_next_turn() { return MainQueue::shared().run_next_turn(); }

void use_real_time() { MainQueue::shared().clock().use_real_time(); }
bool uses_real_time() { return MainQueue::shared().clock().is_real_time(); }

std::size_t pending_block_count() { return MainQueue::shared().pending_block_count(); }
// Counts blocks only: with nothing but a timer scheduled this is false while next_due still has a
// value.
bool has_pending_blocks() { return pending_block_count() != 0; }
std::size_t active_timer_count() { return MainQueue::shared().active_timer_count(); }
std::optional<dispatch_time_t> next_due() { return MainQueue::shared().next_due(); }
std::optional<dispatch_time_t> next_one_shot_due() { return MainQueue::shared().next_one_shot_due(); }

// The blocks are moved on, so the observer list takes over the references the caller passed in.
TurnObserverId add_turn_observer(Block<void()> before, Block<void()> after) {
    return MainQueue::shared().observers().add(std::move(before), std::move(after));
}
void remove_turn_observer(TurnObserverId id) { MainQueue::shared().observers().remove(id); }
// Synchronous: it returns once the work, and any observers around it, have finished, so the block
// is passed by reference and not queued.
void run_as_turn(Block<void()> work) { MainQueue::shared().run_as_turn(work); }
bool in_turn() { return MainQueue::shared().in_turn(); }
bool is_main_thread() { return MainQueue::on_main_thread(); }

}  // namespace dispatch_control
