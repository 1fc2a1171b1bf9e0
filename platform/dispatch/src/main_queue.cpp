/*
 * Keeps blocks and timer firings in two ordered maps keyed by due time and sequence number, and
 * runs them one at a time on the main thread. The driving calls end up in run_one, which pops the
 * earliest item under the mutex, moves the clock to its due time and runs it as a turn with the
 * lock released. Other threads may enqueue meanwhile; each insertion raises a generation counter
 * that wakes a sleeping run_for. Functions ending in _locked expect the caller to hold the mutex.
 */
#include "main_queue.h"

#include <algorithm>
#include <thread>

#include "platform/fatal.h"

namespace dispatch_impl {

namespace {
// Initialised while the library loads, which happens on the process's initial
// thread: that thread is the main thread, as on the device.
const std::thread::id g_main_thread = std::this_thread::get_id();
}  // namespace

MainQueue& MainQueue::shared() {
    // Never destroyed: blocks still queued at exit may refer to libraries that are
    // already gone, so they must not be released then.
    static MainQueue* queue = new MainQueue;
    return *queue;
}

bool MainQueue::on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void MainQueue::enqueue(dispatch_time_t due, Block<void()> block) {
    // A block that can never run is released here, by its caller, rather than kept.
    if (!block || due == DISPATCH_TIME_FOREVER) return;
    std::lock_guard lock(m_mutex);
    // The rising sequence number breaks ties, so blocks due at the same time keep the order in
    // which they were enqueued.
    m_blocks.emplace(Key{due, m_next_sequence++}, std::move(block));
    wake_locked();
}

// The argument is the whole message to die with, and it covers both mistakes: the wrong thread and
// a call from inside a turn.
void MainQueue::check_driver(const char* operation) const {
    if (!on_main_thread()) platform::fatal("dispatch", operation);
    if (in_turn()) platform::fatal("dispatch", operation);
}

void MainQueue::advance(std::uint64_t ns) {
    check_driver("advance must be called on the main thread, outside a turn");
    if (m_clock.is_real_time())
        platform::fatal("dispatch", "advance needs the virtual clock; use run_for on the real-time clock");
    advance_to(saturating_add(m_clock.now(), ns));
}

void MainQueue::advance_to(dispatch_time_t target) {
    // Draining comes first so that each item sees its own due time; setting the clock then covers
    // the rest of the window. From 1 s, advancing 5 s with an item due at 3 s runs it at 3 s and
    // ends at 6 s.
    drain(target);
    m_clock.set(target);
}

void MainQueue::run_due() {
    check_driver("run_due must be called on the main thread, outside a turn");
    drain(m_clock.now());
}

void MainQueue::run_for(std::uint64_t ns) {
    check_driver("run_for must be called on the main thread, outside a turn");
    if (!m_clock.is_real_time()) {
        advance_to(saturating_add(m_clock.now(), ns));
        return;
    }
    const dispatch_time_t end = saturating_add(m_clock.now(), ns);
    for (;;) {
        // Called without the lock, which run_one takes itself and must release while work runs.
        drain(m_clock.now());
        std::unique_lock lock(m_mutex);
        const dispatch_time_t now = m_clock.now();
        if (now >= end) return;
        dispatch_time_t wake = std::min(end, next_due_locked().value_or(end));
        // Something fell due after the drain, so go round and run it instead of sleeping.
        if (wake <= now) continue;
        const std::uint64_t generation = m_generation;
        // The generation was read under the same lock that the wait releases, so work enqueued
        // from then on changes it and cannot be missed. A spurious wake-up leaves it equal and the
        // wait goes on.
        m_wakeup.wait_until(lock, m_clock.to_host(wake), [&] { return m_generation != generation; });
    }
}

bool MainQueue::run_until_idle(std::uint64_t limit_ns) {
    check_driver("run_until_idle must be called on the main thread, outside a turn");
    const dispatch_time_t end = saturating_add(m_clock.now(), limit_ns);
    for (;;) {
        std::optional<dispatch_time_t> due = next_one_shot_due();
        // Asked before the limit, so work that finishes exactly at the limit still counts as idle.
        if (!due) return true;
        const dispatch_time_t now = m_clock.now();
        if (now >= end) return false;
        // Overdue work is run at the current time, and work beyond the limit only moves the clock
        // to the limit. With now 10 and end 15, a due time of 12 gives 12, while 20 gives 15 and
        // the next pass returns false.
        const dispatch_time_t target = std::min(std::max(*due, now), end);
        if (m_clock.is_real_time())
            run_for(target - now);
        else
            advance_to(target);
    }
}

bool MainQueue::run_next_turn() {
    check_driver("run_next_turn must be called on the main thread, outside a turn");
    if (m_clock.is_real_time())
        platform::fatal("dispatch", "run_next_turn needs the virtual clock; use run_for on the real-time clock");
    // With FOREVER as the limit, whatever is scheduled counts as due.
    return run_one(DISPATCH_TIME_FOREVER);
}

void MainQueue::drain(dispatch_time_t limit) {
    while (run_one(limit)) {
    }
}

bool MainQueue::run_one(dispatch_time_t limit) {
    // Declared before the lock so that the block and the source are released after
    // it is dropped.
    Item item;
    {
        // Held only while taking the item, so that the work itself can enqueue blocks or change
        // timers.
        std::lock_guard lock(m_mutex);
        if (!pop_due_locked(limit, item)) return false;
    }
    m_clock.set(item.due);
    // A firing without a handler still moves the clock and counts as an item run, but starts no
    // turn and calls no observers.
    if (item.work) run_turn(item.work);
    return true;
}

bool MainQueue::pop_due_locked(dispatch_time_t limit, Item& item) {
    auto block = m_blocks.begin();
    auto timer = m_timers.begin();
    bool block_due = block != m_blocks.end() && block->first.first <= limit;
    bool timer_due = timer != m_timers.end() && timer->first.first <= limit;
    // Keys compare by due time and then by sequence, which merges the two maps into one order.
    if (block_due && (!timer_due || block->first < timer->first)) {
        item.due = block->first.first;
        item.work = std::move(block->second);
        m_blocks.erase(block);
        return true;
    }
    if (!timer_due) return false;

    // Source and due time are copied out because erasing the entry invalidates the iterator.
    dispatch_source_t source = timer->second;
    const dispatch_time_t due = timer->first.first;
    m_timers.erase(timer);
    source->scheduled.reset();
    source->next_due.reset();
    if (source->interval != 0) {
        // The next firing after the one being run. Firings the queue was too late for
        // are merged into this one, so a slow turn does not cause a burst.
        const dispatch_time_t now = std::max(m_clock.now(), due);
        // Stays on the timer's original grid: due at 10 with interval 5 and the clock at 23, 15 is
        // too late, so (13 / 5 + 1) * 5 = 15 is added to 10 and the next firing is 25.
        dispatch_time_t next = saturating_add(due, source->interval);
        if (next <= now && next != DISPATCH_TIME_FOREVER)
            next = saturating_add(due, ((now - due) / source->interval + 1) * source->interval);
        if (next != DISPATCH_TIME_FOREVER) source->next_due = next;
        schedule_if_active_locked(source);
    }
    item.due = due;
    // Copied, not moved, since a repeating timer needs its handler again.
    item.work = source->handler;
    item.source = std::move(source);
    return true;
}

void MainQueue::run_as_turn(const Block<void()>& work) {
    if (!on_main_thread()) platform::fatal("dispatch", "run_as_turn must be called on the main thread");
    if (!work) return;
    // Work inside a turn joins it: observers are not called again, and the flag stays set for the
    // outer turn to clear.
    if (in_turn()) {
        work();
        return;
    }
    run_turn(work);
}

void MainQueue::run_turn(const Block<void()>& work) {
    // One snapshot serves both passes, so changes made during the turn cannot split a before/after
    // pair.
    TurnObservers::Snapshot observers = m_observers.snapshot();
    // Set before the first observer and cleared after the last, so observers are inside the turn
    // too and cannot drive the queue.
    m_in_turn.store(true, std::memory_order_release);
    TurnObservers::run_before(observers);
    work();
    TurnObservers::run_after(observers);
    m_in_turn.store(false, std::memory_order_release);
}

std::size_t MainQueue::pending_block_count() const {
    std::lock_guard lock(m_mutex);
    return m_blocks.size();
}

std::size_t MainQueue::active_timer_count() const {
    std::lock_guard lock(m_mutex);
    return m_timers.size();
}

std::optional<dispatch_time_t> MainQueue::next_due() const {
    std::lock_guard lock(m_mutex);
    return next_due_locked();
}

std::optional<dispatch_time_t> MainQueue::next_one_shot_due() const {
    std::lock_guard lock(m_mutex);
    std::optional<dispatch_time_t> due;
    if (!m_blocks.empty()) due = m_blocks.begin()->first.first;
    // Timers are few; the first one-shot firing in due order is the earliest.
    for (const auto& [key, source] : m_timers) {
        // Repeating timers are passed over, or run_until_idle would never find the queue idle
        // while one was active.
        if (source->interval != 0) continue;
        due = std::min(due.value_or(DISPATCH_TIME_FOREVER), key.first);
        break;
    }
    return due;
}

std::optional<dispatch_time_t> MainQueue::next_due_locked() const {
    std::optional<dispatch_time_t> due;
    if (!m_blocks.empty()) due = m_blocks.begin()->first.first;
    // FOREVER stands in for a missing block time, so the minimum is then the timer's.
    if (!m_timers.empty()) due = std::min(due.value_or(DISPATCH_TIME_FOREVER), m_timers.begin()->first.first);
    return due;
}

void MainQueue::wake_locked() {
    // Raised under the mutex, so a waiter sees the change when it checks its condition.
    ++m_generation;
    m_wakeup.notify_all();
}

}  // namespace dispatch_impl
