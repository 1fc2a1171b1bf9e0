/*
 * Moves the dispatch clock in steps that end at each frame the sink asks for, then covers the rest
 * of the way; without a sink it goes in one step.
 */
#include "runner/clock.h"

#include <cmath>

#include "dispatch/dispatch_control.h"

namespace sim::runner {

namespace {
FrameSink* g_sink = nullptr;
}  // namespace

void set_frame_sink(FrameSink* sink) { g_sink = sink; }
FrameSink* frame_sink() { return g_sink; }

void advance_clock(std::uint64_t ns) {
    if (!ns) {
        dispatch_control::run_due();
        return;
    }
    const dispatch_time_t start = dispatch_control::now();
    // A sum that wraps past 64 bits is held at the largest time instead.
    const dispatch_time_t end = start + ns < start ? UINT64_MAX : start + ns;
    while (g_sink) {
        std::optional<dispatch_time_t> due = g_sink->next_frame_time();
        const dispatch_time_t now = dispatch_control::now();
        if (!due || *due > end) break;
        if (*due > now) dispatch_control::advance(*due - now);
        else dispatch_control::run_due();
        // The sink may have gone while the work ran.
        if (g_sink) g_sink->take_frame(dispatch_control::now());
    }
    const dispatch_time_t now = dispatch_control::now();
    if (end > now) dispatch_control::advance(end - now);
    else dispatch_control::run_due();
}

std::uint64_t seconds_to_ns(double seconds) {
    // The negated test sends NaN to 0 as well as negative values; 0.25 gives 250000000.
    if (!(seconds > 0)) return 0;
    return static_cast<std::uint64_t>(std::llround(seconds * 1e9));
}

}  // namespace sim::runner
