#pragma once

// The main queue: a schedule of one-shot blocks and timer firings ordered by due
// time, then by the order in which they were scheduled, and the driver that runs
// them one turn at a time on the main thread.
//
// Thread rule: enqueueing, timer changes and introspection are safe from any thread
// (one mutex guards the schedule and every source's state). Driving happens only on
// the main thread, outside a turn. No callback runs and no block is released while
// the mutex is held, so blocks may call back into the queue, also from destructors.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "dispatch/dispatch.h"
#include "objc/block.h"
#include "queue_clock.h"
#include "timer_source.h"
#include "turn_observers.h"

struct dispatch_queue_s {};

namespace dispatch_impl {

class MainQueue : public dispatch_queue_s {
public:
    static MainQueue& shared();
    static bool on_main_thread();

    QueueClock& clock() { return m_clock; }
    TurnObservers& observers() { return m_observers; }

    void enqueue(dispatch_time_t due, Block<void()> block);

    void set_timer(const dispatch_source_t& source, dispatch_time_t start, std::uint64_t interval);
    void set_handler(const dispatch_source_t& source, Block<void()> handler);
    void resume(const dispatch_source_t& source);
    void suspend(const dispatch_source_t& source);
    void cancel(const dispatch_source_t& source);

    void advance(std::uint64_t ns);
    void run_due();
    void run_for(std::uint64_t ns);
    bool run_until_idle(std::uint64_t limit_ns);
    bool run_next_turn();
    void run_as_turn(const Block<void()>& work);
    bool in_turn() const { return m_in_turn.load(std::memory_order_acquire); }

    std::size_t pending_block_count() const;
    std::size_t active_timer_count() const;
    std::optional<dispatch_time_t> next_due() const;
    std::optional<dispatch_time_t> next_one_shot_due() const;

private:
    using Key = std::pair<dispatch_time_t, std::uint64_t>;
    struct Item {
        dispatch_time_t due = 0;
        Block<void()> work;
        // Keeps a firing source alive while its handler runs, also after a cancel.
        dispatch_source_t source;
    };

    MainQueue() = default;

    // Stops the process unless called on the main thread outside a turn.
    void check_driver(const char* operation) const;
    void drain(dispatch_time_t limit);
    // Runs the first item due by `limit`; false when there is none.
    bool run_one(dispatch_time_t limit);
    void advance_to(dispatch_time_t target);
    void run_turn(const Block<void()>& work);

    // Callers hold m_mutex.
    bool pop_due_locked(dispatch_time_t limit, Item& item);
    void schedule_if_active_locked(const dispatch_source_t& source);
    void unschedule_locked(dispatch_source_s& source);
    std::optional<dispatch_time_t> next_due_locked() const;
    void wake_locked();

    QueueClock m_clock;
    TurnObservers m_observers;
    std::atomic<bool> m_in_turn{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::uint64_t m_generation = 0;
    std::uint64_t m_next_sequence = 0;
    std::map<Key, Block<void()>> m_blocks;
    std::map<Key, dispatch_source_t> m_timers;
    std::unordered_map<dispatch_source_s*, dispatch_source_t> m_held;
};

}  // namespace dispatch_impl
