#pragma once

// The title bar's items as a window of some width shows them: each placed at its
// theme frame in a bar 100 points wide (as the window is built) with its
// autoresizing mask, then the bar widened by UIKit's own autoresizing, so a check
// sees the frames a window would have. Main thread only (UIKit).

#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"

namespace sim::theme {

// The bar's width in the theme's coordinates, and the first frame's on a phone
// (half the 390-point portrait scene).
inline constexpr double design_bar_width = 100;
inline constexpr double typical_window_width = 195;

// The masks the window gives its items: the anchor mask of a button or the
// stretch handle (RightAnchor), and the title label's fixed one (it widens with
// the bar, keeping its share of the margins).
inline constexpr UIViewAutoresizing right_anchor_mask =
    UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin;
inline constexpr UIViewAutoresizing left_anchor_mask =
    UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin;
inline constexpr UIViewAutoresizing title_label_mask = UIViewAutoresizingFlexibleLeftMargin |
                                                       UIViewAutoresizingFlexibleWidth |
                                                       UIViewAutoresizingFlexibleRightMargin |
                                                       UIViewAutoresizingFlexibleBottomMargin;

struct BarItem {
    CGRect frame;  // in the 100-point bar
    UIViewAutoresizing mask;
};

// Each item's frame in a bar of `width`, in the items' order.
std::vector<CGRect> frames_at_width(const std::vector<BarItem>& items, double bar_height, double width);

}  // namespace sim::theme
