#pragma once

// UIViewController: manages one view. `view` loads it on first use by sending
// `loadView` (the base creates a plain UIView with the main screen's bounds) and
// then `viewDidLoad`; `setView:` replaces it; `isViewLoaded` tells whether it
// exists. The controller holds its view strongly. Its `nextResponder` is its view's
// superview (nil while the view is not loaded or not placed). Main thread only.

#include "UIKit/UIResponder.h"

struct UIViewController : UIResponder {};
