#pragma once

// The platform's dispatch API for the main queue, in its C spelling.
//
// There is one queue, the main queue, and one clock, the queue's clock: a time is a
// count of nanoseconds on it (dispatch_time and dispatch_walltime read the same
// clock). Work on the main queue runs only on the thread that drives the queue, the
// main thread, one item at a time; each item is one turn of the queue. The host (the
// simulated device) drives the queue and its clock; nothing here does.
//
// Thread rule: dispatch_async, dispatch_after, dispatch_once and every source call
// may be made from any thread. Blocks and timer handlers run on the main thread.
//
// Nil in, nothing out: a null queue, source, guard or block makes a call do nothing
// and answer 0 or null.

#include <cstdint>
#include <ctime>
#include <memory>

#include "objc/block.h"
#include "platform/export.h"

using dispatch_time_t = std::uint64_t;

inline constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
inline constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~dispatch_time_t(0);
inline constexpr std::uint64_t NSEC_PER_SEC = 1000000000ull;
inline constexpr std::uint64_t NSEC_PER_MSEC = 1000000ull;
inline constexpr std::uint64_t NSEC_PER_USEC = 1000ull;

// `when` (DISPATCH_TIME_NOW for the current time) moved by `delta` nanoseconds.
// FOREVER stays FOREVER; the result saturates rather than wrapping.
PLATFORM_API dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t delta);
// The same clock as dispatch_time: a null `when` means now; otherwise `when` is read
// as an instant on the queue's clock (seconds and nanoseconds since its origin).
PLATFORM_API dispatch_time_t dispatch_walltime(const struct timespec* when, std::int64_t delta);

struct dispatch_queue_s;
using dispatch_queue_t = dispatch_queue_s*;

PLATFORM_API dispatch_queue_t dispatch_get_main_queue();

// Runs `block` on the queue after the work already queued for now.
PLATFORM_API void dispatch_async(dispatch_queue_t queue, Block<void()> block);
// Runs `block` on the queue once the clock reaches `when`; blocks due at the same
// time run in the order they were scheduled. A block for DISPATCH_TIME_FOREVER
// never runs and is released at once.
PLATFORM_API void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, Block<void()> block);

// Once-only initialisation. The first caller for a guard runs the block; callers
// on other threads at the same moment wait until it has returned. A guard is a
// zero-initialised static. Calling dispatch_once for the guard whose block is
// running on the same thread is a programmer error and stops the process.
using dispatch_once_t = long;
PLATFORM_API void dispatch_once(dispatch_once_t* predicate, Block<void()> block);

// Sources. Only timer sources exist. A source is created suspended; dispatch_resume
// starts it. A handle is counted: the caller may drop it, and a resumed source that
// has not been cancelled is held by its queue and keeps firing. Cancelling releases
// the queue's hold and the handler (so a handler that captures its own source does
// not keep it alive); a cancelled source never fires again, even when it was
// cancelled from its own handler or from another thread.
struct dispatch_source_type_s;
using dispatch_source_type_t = const dispatch_source_type_s*;
PLATFORM_API extern const dispatch_source_type_s dispatch_source_type_timer;
#define DISPATCH_SOURCE_TYPE_TIMER (&dispatch_source_type_timer)

struct dispatch_source_s;
using dispatch_source_t = std::shared_ptr<dispatch_source_s>;

// A timer source on `queue`; null for another type or a null queue. `handle` and
// `mask` are unused by timers and must be 0.
PLATFORM_API dispatch_source_t dispatch_source_create(dispatch_source_type_t type, std::uintptr_t handle,
                                                      std::uintptr_t mask, dispatch_queue_t queue);
// First firing at `start` (DISPATCH_TIME_NOW for now, FOREVER for never), then every
// `interval` nanoseconds. An interval of 0 or FOREVER makes a one-shot timer. Setting
// the timer again replaces the schedule. Firings that the queue could not run in time
// are coalesced into one; the leeway is accepted and ignored (firings are exact).
PLATFORM_API void dispatch_source_set_timer(dispatch_source_t source, dispatch_time_t start, std::uint64_t interval,
                                            std::uint64_t leeway);
// Runs on the main queue at each firing; a timer without a handler fires into nothing.
PLATFORM_API void dispatch_source_set_event_handler(dispatch_source_t source, Block<void()> handler);
// Resuming more often than the source was suspended (it starts suspended once) is a
// programmer error and stops the process.
PLATFORM_API void dispatch_resume(dispatch_source_t source);
PLATFORM_API void dispatch_suspend(dispatch_source_t source);
PLATFORM_API void dispatch_source_cancel(dispatch_source_t source);
// Non-zero once the source has been cancelled.
PLATFORM_API long dispatch_source_testcancel(dispatch_source_t source);
