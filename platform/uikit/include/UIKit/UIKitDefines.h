#pragma once

// Scalar types of UIKit's interfaces: NSInteger and NSUInteger are 64-bit ('q' and
// 'Q'), CGFloat is a double, BOOL is the runtime's. Foundation declares the same
// aliases; redeclaring an alias to the same type is allowed.

#include "CoreGraphics/CoreGraphics.h"
#include "objc/objc.h"
#include "platform/export.h"

using NSInteger = long;
using NSUInteger = unsigned long;
