#pragma once

// The C++ state of UIColor and CGColor objects, and reading either. Immutable once
// made.

#include <optional>

#include "UIKit/uikit_control.h"
#include "uikit_private.h"

namespace uikit_impl {

struct ColorState {
    uikit_control::Rgba rgba;
    Ref<> cg_color;  // made on first request
};

struct CGColorState {
    uikit_control::Rgba rgba;
};

extern objc::IvarBlock<ColorState> g_color_storage;
extern objc::IvarBlock<CGColorState> g_cg_color_storage;

// An autoreleased UIColor with these components.
id make_color(const uikit_control::Rgba& rgba);
// Components of a UIColor or a CGColor; nothing for nil or any other object.
std::optional<uikit_control::Rgba> components_of(id color);
// The CGColor of a UIColor (borrowed; the colour keeps it).
id cg_color_of(id color);

}  // namespace uikit_impl
