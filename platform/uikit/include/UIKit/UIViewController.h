#pragma once

// UIViewController: manages one view. `view` loads it on first use by sending
// `loadView` (the base creates a plain UIView with the main screen's bounds) and
// then `viewDidLoad`; `setView:` replaces it; `isViewLoaded` tells whether it
// exists. The controller holds its view strongly. Main thread only.

#include "UIKit/UIResponder.h"

struct UIViewController : UIResponder {};
