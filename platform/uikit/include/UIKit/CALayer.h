#pragma once

// CALayer: the drawing attributes of a view that are not the view's own: corner
// radius, border width, border colour (a CGColorRef object, held strongly; nil draws
// no border) and `masksToBounds`, which is the same state as the view's
// `clipsToBounds`. Every view owns one layer (`layer`), made with the view; the
// layer's `delegate` is that view, not owned. Main thread only.

#include "UIKit/UIKitDefines.h"

struct CALayer : NSObject {};
