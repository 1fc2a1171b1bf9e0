#pragma once

// The state JSON of a booted device: what the screen shows and what the home
// screen knows, read through the runtime (getters sent with checked encodings, see
// inspector.h) and the platform's read-out APIs. Reading sends only plain getters
// and the overlay class's `isWindowed:` query; it moves no clock and changes
// nothing.
//
// The keys form a stable contract: new keys may be added, none renamed. Rectangles
// are [x, y, w, h], points [x, y], colours [r, g, b, a] (null for none), transforms
// [a, b, c, d, tx, ty]. sim/README.md lists every key.
//
// Thread rule: main thread only.

#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "dispatch/dispatch.h"
#include "json/json_value.h"
#include "platform/os_version.h"

namespace sim::state {

// What the runner knows of the boot, which the device does not keep.
struct BootFacts {
    device::OSVersion os{};
    long idiom = 0;
    // The main queue's clock when the device booted; "clock" counts from it.
    dispatch_time_t boot_time = 0;
    // Device paths of the libraries the loader loaded, in load order.
    std::vector<std::string> loaded_libraries;
    // The hooking platform started the home screen in safe mode (nothing loaded).
    bool safe_mode = false;
};

json::Value build_state(const BootFacts& facts);

// Helpers for the value shapes, shared with the summary.
json::Value rect_value(CGRect rect);
json::Value point_value(CGPoint point);
json::Value transform_value(const CGAffineTransform& t);

}  // namespace sim::state
