#pragma once

// The smallest window there is, for the first frame and for every stretch: the
// 100-point bar the theme's frames are laid out on (narrower, the right-anchored
// buttons slide over the left-anchored ones), and a strip of content below the
// title bar. Main thread only.

#include <algorithm>

#include "CoreGraphics/CoreGraphics.h"

namespace window {

inline constexpr double minimum_window_width = 100;
inline constexpr double minimum_content_height = 20;

inline double minimum_window_height(double title_bar_height) { return title_bar_height + minimum_content_height; }

// `size` raised to the floor on each side.
inline CGSize floored_size(CGSize size, double title_bar_height) {
    return CGSizeMake(std::max(size.width, minimum_window_width),
                      std::max(size.height, minimum_window_height(title_bar_height)));
}

}  // namespace window
