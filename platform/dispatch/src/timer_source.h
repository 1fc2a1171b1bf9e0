#pragma once

// The state of a timer source. Its fields belong to the main queue and are read and
// written only under the queue's lock (MainQueue); `cancelled` is also readable
// without it, for dispatch_source_testcancel.

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

#include "dispatch/dispatch.h"
#include "objc/block.h"

struct dispatch_source_type_s {
    const char* name;
};

struct dispatch_source_s {
    std::atomic<bool> cancelled{false};
    // Sources start suspended once; firing needs 0.
    int suspend_count = 1;
    Block<void()> handler;
    // 0 for a one-shot timer.
    std::uint64_t interval = 0;
    // The next firing, kept while suspended; nothing once a one-shot timer has fired
    // or when the timer was never set.
    std::optional<dispatch_time_t> next_due;
    // The firing's place in the queue's schedule, while it is there.
    std::optional<std::pair<dispatch_time_t, std::uint64_t>> scheduled;
    // True from the first resume until cancel: the queue holds the source meanwhile.
    bool held = false;
};
