#pragma once

// UIResponder: the root of everything that takes part in event handling (views,
// windows, view controllers, the application). Here it only answers `nextResponder`
// (nil; views answer their controller or superview, windows the application);
// touch handling is added by the event layer. Main thread only.

#include "UIKit/UIKitDefines.h"

struct UIResponder : NSObject {};
