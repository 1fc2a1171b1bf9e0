#pragma once

// The C++ state of a UIControl and a UIButton. Main thread only.

#include <map>
#include <vector>

#include "uikit_private.h"

namespace uikit_impl {

struct TargetAction {
    id target;  // not owned, as on the platform
    SEL action;
    unsigned long events;
};

struct ControlState {
    std::vector<TargetAction> actions;  // in the order they were added
    bool enabled = true;
    bool selected = false;
    bool highlighted = false;
    // Touch tracking.
    bool tracking = false;
    bool touch_inside = false;
    WeakRef<objc_object> tracked_touch;  // the touch being followed
};

struct ButtonState {
    long type = 0;
    std::map<unsigned long, Ref<>> titles;  // per control state
};

extern objc::IvarBlock<ControlState> g_control_storage;
extern objc::IvarBlock<ButtonState> g_button_storage;

// The state bits of a control now: highlighted 1, disabled 2, selected 4.
unsigned long control_state_bits(id control);

}  // namespace uikit_impl
