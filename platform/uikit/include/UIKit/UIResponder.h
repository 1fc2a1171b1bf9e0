#pragma once

// UIResponder: the root of everything that takes part in event handling (views,
// windows, view controllers, the application). `nextResponder` answers nil here;
// views answer their controller or superview, a controller its view's superview,
// windows the application.
//
// Touches: `touchesBegan:withEvent:`, `touchesMoved:withEvent:`,
// `touchesEnded:withEvent:` and `touchesCancelled:withEvent:` take an NSSet of
// UITouch and the UIEvent. The base passes each message on to `nextResponder`, so a
// responder that does not handle touches lets the ones below it in the chain see
// them. Main thread only.

#include "UIKit/UIKitDefines.h"

struct UIResponder : NSObject {};
