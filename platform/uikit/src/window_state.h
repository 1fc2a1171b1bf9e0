#pragma once

// The C++ state of a UIWindow. Main thread only.

#include <cstdint>

#include "uikit_private.h"

namespace uikit_impl {

struct WindowState {
    double level = 0;
    std::uint64_t shown_order = 0;  // when it was last shown; later lies above
    Ref<> root_view_controller;
};

extern objc::IvarBlock<WindowState> g_window_storage;
inline WindowState& window_state(id window) { return g_window_storage(window); }

}  // namespace uikit_impl
