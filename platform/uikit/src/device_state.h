#pragma once

// What the host decides about the simulated device: its screen, idiom, physical
// orientation and status-bar orientation. Main thread only.

#include "CoreGraphics/CoreGraphics.h"
#include "objc/objc.h"

namespace uikit_impl {

struct DeviceSettings {
    CGSize screen_size{390, 844};
    double screen_scale = 3.0;
    long idiom = 0;
    long orientation = 1;  // physical
    long status_bar_orientation = 1;
    int orientation_notification_requests = 0;
};

DeviceSettings& device_settings();

// The shared objects, made on first request and kept for the process.
id main_screen();
id current_device();
// Turns the device, posting the orientation notification when due.
void turn_device(long orientation);

}  // namespace uikit_impl
