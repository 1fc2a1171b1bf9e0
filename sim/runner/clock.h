#pragma once

// The device clock as the simulator moves it. Every advance of a run goes through
// advance_clock (waits, a person's touches and gestures), so a frame sink sees
// each instant it asks for on the way: the clock stops there, with all work due up
// to it run, and the sink takes its frame before the clock moves on. That is how a
// video shows an animation's in-between values whatever the commands' own steps.
//
// Thread rule: main thread only, never from inside a main-queue turn.

#include <cstdint>
#include <optional>

#include "dispatch/dispatch.h"

namespace sim::runner {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The next instant the sink wants to see; nothing for none.
    virtual std::optional<dispatch_time_t> next_frame_time() const = 0;
    // The clock stands at `now`, everything due up to it has run: take the frame.
    // The next frame time must then lie after `now`.
    virtual void take_frame(dispatch_time_t now) = 0;
};

// The sink the clock stops for; null for none. Not owned.
void set_frame_sink(FrameSink* sink);
FrameSink* frame_sink();

// Advances the main queue's clock by `ns`, running what falls due and stopping for
// the sink's frames; 0 runs what is due now.
void advance_clock(std::uint64_t ns);
std::uint64_t seconds_to_ns(double seconds);

}  // namespace sim::runner
