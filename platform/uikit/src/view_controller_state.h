#pragma once

// The C++ state of a UIViewController. Main thread only.

#include "uikit_private.h"

namespace uikit_impl {

struct ControllerState {
    Ref<> view;
    id window = nullptr;  // the window whose root controller this is; not owned
};

extern objc::IvarBlock<ControllerState> g_controller_storage;
inline ControllerState& controller_state(id controller) { return g_controller_storage(controller); }

}  // namespace uikit_impl
