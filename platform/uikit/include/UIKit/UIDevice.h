#pragma once

// UIDevice: `currentDevice` describes the simulated device. `userInterfaceIdiom`
// (0 phone, 1 pad) and the physical orientation are set by the host. As on the
// platform, `orientation` answers the physical orientation only while orientation
// notifications are being generated
// (`beginGeneratingDeviceOrientationNotifications` and `end…` nest, like a count);
// otherwise it answers 0 (unknown). When the host turns the device to a different
// orientation while notifications are generated, the device posts
// UIDeviceOrientationDidChangeNotification through the default notification centre
// with itself as the object; while they are not generated nothing is posted.
// Main thread only.

#include "UIKit/UIKitDefines.h"

struct NSString;

struct UIDevice : NSObject {};

using UIUserInterfaceIdiom = NSInteger;
inline constexpr UIUserInterfaceIdiom UIUserInterfaceIdiomUnspecified = -1;
inline constexpr UIUserInterfaceIdiom UIUserInterfaceIdiomPhone = 0;
inline constexpr UIUserInterfaceIdiom UIUserInterfaceIdiomPad = 1;

using UIDeviceOrientation = NSInteger;
inline constexpr UIDeviceOrientation UIDeviceOrientationUnknown = 0;
inline constexpr UIDeviceOrientation UIDeviceOrientationPortrait = 1;
inline constexpr UIDeviceOrientation UIDeviceOrientationPortraitUpsideDown = 2;
inline constexpr UIDeviceOrientation UIDeviceOrientationLandscapeLeft = 3;
inline constexpr UIDeviceOrientation UIDeviceOrientationLandscapeRight = 4;
inline constexpr UIDeviceOrientation UIDeviceOrientationFaceUp = 5;
inline constexpr UIDeviceOrientation UIDeviceOrientationFaceDown = 6;

PLATFORM_API extern NSString* const UIDeviceOrientationDidChangeNotification;
