#pragma once

// NSProcessInfo: +processInfo (one object for the process) answers
// operatingSystemVersion and isOperatingSystemAtLeastVersion:, both from the
// simulated device's OS version (device::os_version(), set before anything loads).
// Versions compare major first, then minor, then patch. Any thread.

#include <string>

#include "Foundation/NSObjCRuntime.h"

struct NSProcessInfo : NSObject {};

struct NSOperatingSystemVersion {
    NSInteger majorVersion = 0;
    NSInteger minorVersion = 0;
    NSInteger patchVersion = 0;
};

template <>
struct objc::Encode<NSOperatingSystemVersion> {
    static std::string get() { return "{NSOperatingSystemVersion=qqq}"; }
};
