#pragma once

// Everything of UIKit's public interface: the tag types of its classes and their
// constants. Every operation is a message, sent by selector; see each header for
// the semantics the stand-in keeps. How the host sets the device up and touches the
// screen is not part of this interface.

#include "CoreGraphics/CoreGraphics.h"
#include "Foundation/Foundation.h"
#include "UIKit/CALayer.h"
#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIKitDefines.h"
#include "UIKit/UILabel.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
