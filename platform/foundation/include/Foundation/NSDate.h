#pragma once

// NSDate: an immutable point in time, in seconds since 2001-01-01 00:00:00 UTC (the
// reference date), as property lists carry it. It answers
// timeIntervalSinceReferenceDate, timeIntervalSince1970, isEqual: and hash. Like the
// collections, it answers boolValue, doubleValue, floatValue, intValue and
// integerValue with NO / 0 (this stand-in's choice; see NSArray.h). Any thread.

#include "Foundation/NSObjCRuntime.h"

struct NSDate : NSObject {};

namespace ns {

PLATFORM_API Ref<NSDate> date(double seconds_since_2001);

}  // namespace ns
