// The platform's C entry points for time, the main queue and timer sources.

#include <limits>

#include "dispatch/dispatch.h"
#include "main_queue.h"

using dispatch_impl::MainQueue;
using dispatch_impl::saturating_add;

namespace {

// `base` moved by `delta`, saturating at FOREVER and never reaching 0, which would
// read as DISPATCH_TIME_NOW: an instant in the past is simply due.
dispatch_time_t offset_time(dispatch_time_t base, std::int64_t delta) {
    if (delta >= 0) return saturating_add(base, std::uint64_t(delta));
    // Negated as an unsigned number, because the most negative delta has no positive counterpart
    // in the signed type.
    const std::uint64_t back = std::uint64_t(0) - std::uint64_t(delta);
    // Moving back by the whole base or more stops at 1: a base of 5 with delta -5 gives 1, not 0.
    return back >= base ? 1 : base - back;
}

MainQueue* main_queue_of(dispatch_queue_t queue) {
    // The main queue is the only queue there is.
    return queue ? static_cast<MainQueue*>(queue) : nullptr;
}

}  // namespace

// Only its address identifies the type; dispatch_source_create compares pointers, not contents.
const dispatch_source_type_s dispatch_source_type_timer{"timer"};

dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t delta) {
    // Checked before the offset, since a negative delta would otherwise turn "never" into a finite
    // time.
    if (when == DISPATCH_TIME_FOREVER) return DISPATCH_TIME_FOREVER;
    const dispatch_time_t base = when == DISPATCH_TIME_NOW ? MainQueue::shared().clock().now() : when;
    return offset_time(base, delta);
}

dispatch_time_t dispatch_walltime(const struct timespec* when, std::int64_t delta) {
    if (!when) return offset_time(MainQueue::shared().clock().now(), delta);
    // An instant before the clock's origin is taken as 1, the earliest time that does not read as
    // DISPATCH_TIME_NOW, and delta is applied from there.
    if (when->tv_sec < 0 || when->tv_nsec < 0) return offset_time(1, delta);
    const std::uint64_t seconds = std::uint64_t(when->tv_sec);
    // Guards the multiplication below: above 18446744073 seconds the nanosecond count would wrap,
    // so such a time becomes FOREVER whatever the delta.
    if (seconds > std::numeric_limits<std::uint64_t>::max() / NSEC_PER_SEC) return DISPATCH_TIME_FOREVER;
    return offset_time(saturating_add(seconds * NSEC_PER_SEC, std::uint64_t(when->tv_nsec)), delta);
}

dispatch_queue_t dispatch_get_main_queue() { return &MainQueue::shared(); }

void dispatch_async(dispatch_queue_t queue, Block<void()> block) {
    // Due at the current reading, so it runs after earlier-queued work for that same instant but
    // before anything due later.
    if (MainQueue* main = main_queue_of(queue)) main->enqueue(main->clock().now(), std::move(block));
}

void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, Block<void()> block) {
    MainQueue* main = main_queue_of(queue);
    if (!main) return;
    // DISPATCH_TIME_NOW is 0 and would sort ahead of work that is already due, so the real reading
    // takes its place.
    if (when == DISPATCH_TIME_NOW) when = main->clock().now();
    main->enqueue(when, std::move(block));
}

dispatch_source_t dispatch_source_create(dispatch_source_type_t type, std::uintptr_t handle, std::uintptr_t mask,
                                         dispatch_queue_t queue) {
    if (type != DISPATCH_SOURCE_TYPE_TIMER || !main_queue_of(queue) || handle != 0 || mask != 0) return nullptr;
    // The source does not record its queue; the calls below go to the one shared queue.
    return std::make_shared<dispatch_source_s>();
}

void dispatch_source_set_timer(dispatch_source_t source, dispatch_time_t start, std::uint64_t interval,
                               std::uint64_t /*leeway*/) {
    // Passed as a shared handle, so the queue can keep its own reference to the source.
    if (source) MainQueue::shared().set_timer(source, start, interval);
}

void dispatch_source_set_event_handler(dispatch_source_t source, Block<void()> handler) {
    if (source) MainQueue::shared().set_handler(source, std::move(handler));
}

void dispatch_resume(dispatch_source_t source) {
    if (source) MainQueue::shared().resume(source);
}

void dispatch_suspend(dispatch_source_t source) {
    if (source) MainQueue::shared().suspend(source);
}

void dispatch_source_cancel(dispatch_source_t source) {
    if (source) MainQueue::shared().cancel(source);
}

// Reads the atomic flag without going through the queue, so it can be asked from any thread, a
// handler included.
long dispatch_source_testcancel(dispatch_source_t source) { return source && source->cancelled.load() ? 1 : 0; }
