#pragma once

// The C++ state of an NSLayoutConstraint. Main thread only.

#include "uikit_private.h"

namespace uikit_impl {

struct ConstraintState {
    WeakRef<objc_object> first_item;
    long first_attribute = 0;
    long relation = 0;
    WeakRef<objc_object> second_item;
    long second_attribute = 0;
    double multiplier = 1;
    double constant = 0;
    WeakRef<objc_object> holder;  // the view it is added to, if any
};

extern objc::IvarBlock<ConstraintState> g_constraint_storage;
inline ConstraintState& constraint_state(id constraint) { return g_constraint_storage(constraint); }

}  // namespace uikit_impl
