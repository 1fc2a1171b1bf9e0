// The main queue's timer sources: arming, suspending and cancelling their firings.

#include "main_queue.h"
#include "platform/fatal.h"

namespace dispatch_impl {

void MainQueue::set_timer(const dispatch_source_t& source, dispatch_time_t start, std::uint64_t interval) {
    std::lock_guard lock(m_mutex);
    if (source->cancelled.load()) return;
    unschedule_locked(*source);
    source->interval = interval == DISPATCH_TIME_FOREVER ? 0 : interval;
    if (start == DISPATCH_TIME_NOW) start = m_clock.now();
    source->next_due.reset();
    if (start != DISPATCH_TIME_FOREVER) source->next_due = start;
    schedule_if_active_locked(source);
}

void MainQueue::set_handler(const dispatch_source_t& source, Block<void()> handler) {
    // The handler it replaces, or the one refused, is released once the lock is gone.
    Block<void()> previous;
    std::lock_guard lock(m_mutex);
    // A cancelled source has let go of its handler for good.
    if (source->cancelled.load()) return;
    previous = std::exchange(source->handler, std::move(handler));
}

void MainQueue::resume(const dispatch_source_t& source) {
    std::lock_guard lock(m_mutex);
    if (source->suspend_count == 0)
        platform::fatal("dispatch", "dispatch_resume: over-resume of a source that is not suspended");
    if (--source->suspend_count != 0) return;
    if (!source->cancelled.load() && !source->held) {
        source->held = true;
        m_held.emplace(source.get(), source);
    }
    schedule_if_active_locked(source);
}

void MainQueue::suspend(const dispatch_source_t& source) {
    std::lock_guard lock(m_mutex);
    ++source->suspend_count;
    // The firing stays armed and comes as soon as the source is resumed.
    unschedule_locked(*source);
}

void MainQueue::cancel(const dispatch_source_t& source) {
    // Released after the lock: the handler may own the last reference to anything,
    // the source included.
    Block<void()> handler;
    dispatch_source_t hold;
    std::lock_guard lock(m_mutex);
    if (source->cancelled.exchange(true)) return;
    unschedule_locked(*source);
    source->next_due.reset();
    handler = std::move(source->handler);
    source->handler = nullptr;
    if (source->held) {
        source->held = false;
        auto it = m_held.find(source.get());
        if (it != m_held.end()) {
            hold = std::move(it->second);
            m_held.erase(it);
        }
    }
}

void MainQueue::schedule_if_active_locked(const dispatch_source_t& source) {
    if (source->cancelled.load() || source->suspend_count != 0 || !source->next_due || source->scheduled) return;
    Key key{*source->next_due, m_next_sequence++};
    m_timers.emplace(key, source);
    source->scheduled = key;
    wake_locked();
}

void MainQueue::unschedule_locked(dispatch_source_s& source) {
    if (!source.scheduled) return;
    // The schedule's reference is never the last one: the caller holds the source.
    m_timers.erase(*source.scheduled);
    source.scheduled.reset();
}

}  // namespace dispatch_impl
