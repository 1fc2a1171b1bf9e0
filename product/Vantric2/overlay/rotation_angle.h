#pragma once

// The overlay's current rotation angle: one value for the whole process, in whole
// degrees (0, 90 or 270), 0 at start. The device and the status bar name the two
// landscape orientations the other way round, so each has its own mapping; any
// orientation outside a mapping leaves the angle as it was. Main thread only.

#include <cstdint>

namespace overlay {

// Device orientation: 1 → 0, 3 (landscape left) → 90, 4 (landscape right) → 270.
void set_angle_from_device(long orientation);
// Status-bar orientation: 1 → 0, 3 → 270, 4 → 90.
void set_angle_from_status_bar(long orientation);

std::int32_t current_angle_degrees();
// degrees × π ÷ 180, with π = 3.141592653589793.
double current_angle_radians();

}  // namespace overlay
