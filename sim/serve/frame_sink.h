#pragma once

// FrameSink: where the live device's pictures go. The device process draws a frame
// whenever the screen may have changed and hands every picture that did change to
// each sink, with the device clock it shows; the page's stream is one sink, and a
// recorder of moving pictures (a record button) would be another.
//
// Thread rule: called on the device thread; the frame's buffers last only for the
// call, so a sink that keeps a picture copies it.

#include <cstdint>

#include "screenshot/screenshot.h"

namespace sim::serve {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // `clock_ns`: nanoseconds since boot on the device clock.
    virtual void frame(const screenshot::LiveFrame& frame, double scale, std::uint64_t clock_ns) = 0;
};

}  // namespace sim::serve
