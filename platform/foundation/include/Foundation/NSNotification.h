#pragma once

// NSNotification and NSNotificationCenter.
//
// A notification answers name, object and userInfo (nil unless one was given); it
// holds all three strongly.
//
// The default center (+defaultCenter, which lives for the process) delivers
// synchronously, in registration order, to each observer whose name matches (a nil
// name observes every notification) and whose sender filter matches (a nil object
// observes every sender). Observers are not retained: they are held by zeroing weak
// references, and one that has gone is skipped, never messaged, and forgotten. A
// sender filter is held weakly too; once that sender is gone its registration
// matches nothing. Observers added during a delivery don't receive the notification
// being delivered; observers removed during it receive it no more. The selector is
// sent with the notification as its one argument, type "v@:@". Posting with a nil
// name, or adding with a nil observer or selector, does nothing.
//
// Thread rule: main thread only.

#include "Foundation/NSObjCRuntime.h"

struct NSString;
struct NSDictionary;
struct NSNotification : NSObject {};
struct NSNotificationCenter : NSObject {};
