#pragma once

// UIEvent: the event a hit test or an action is asked about. Here it carries only
// its `timestamp` (seconds on the main queue's clock); the event layer adds touches.
// Every operation that takes an event accepts nil.

#include "UIKit/UIKitDefines.h"

struct UIEvent : NSObject {};
