#pragma once

// The C++ state of a UIWindow. Main thread only.

#include <cstdint>

#include "uikit_private.h"

namespace uikit_impl {

struct WindowState {
    double level = 0;
    std::uint64_t shown_order = 0;  // when it was last shown; later lies above
    Ref<> root_view_controller;
    id installed_root_view = nullptr;  // the controller's view as placed in the window
};

extern objc::IvarBlock<WindowState> g_window_storage;
inline WindowState& window_state(id window) { return g_window_storage(window); }

// Places the root controller's current view in the window, filling it, in place of
// the view placed before; done when the window shows and when the view changes.
void install_root_view(id window);

}  // namespace uikit_impl
