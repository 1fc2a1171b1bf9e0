#pragma once

// The overlay's current rotation angle: one value for the whole process, in whole
// degrees (0, 90 or 270), 0 at start. The device and the status bar name the two
// landscape orientations the other way round, so each has its own mapping; any
// orientation outside a mapping leaves the angle as it was. Main thread only.

#include <cstdint>

#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"

namespace overlay {

// Device orientation: portrait → 0, landscape left (3) → 90, landscape right (4) → 270.
void set_angle_from_device(UIDeviceOrientation orientation);
// Status-bar (interface) orientation, whose landscape values are the device's the
// other way round: portrait → 0, landscape right (3) → 270, landscape left (4) → 90.
// So the value 3 gives 90 from the device and 270 from the status bar.
void set_angle_from_status_bar(UIInterfaceOrientation orientation);

std::int32_t current_angle_degrees();
// degrees × π ÷ 180, with π = 3.141592653589793.
double current_angle_radians();

}  // namespace overlay
