#pragma once

// The C++ state of a UIFont. Immutable once made.

#include "uikit_private.h"

namespace uikit_impl {

struct FontState {
    double point_size = 0;
    double weight = 0;
};

extern objc::IvarBlock<FontState> g_font_storage;

// An autoreleased system font.
id make_font(double point_size, double weight);

}  // namespace uikit_impl
