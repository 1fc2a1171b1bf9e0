#pragma once

// The C++ state of a CALayer. Main thread only.

#include "uikit_private.h"

namespace uikit_impl {

struct LayerState {
    double corner_radius = 0;
    double border_width = 0;
    Ref<> border_color;  // a CGColor object; nil: no border colour
    bool masks_to_bounds = false;
    id view = nullptr;   // the view that owns the layer; not owned
};

extern objc::IvarBlock<LayerState> g_layer_storage;
inline LayerState& layer_state(id layer) { return g_layer_storage(layer); }

}  // namespace uikit_impl
