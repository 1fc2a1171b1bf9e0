#pragma once

// Typed installers for hook rows: a replacement whose function type must match the
// method's encoding, and an added method whose declared encoding must match its
// function type.

#include "objc/class_builder.h"
#include "substrate/substrate.h"

namespace addon {

template <auto Replacement, auto Slot>
void replace(Class cls, SEL sel, const char*) {
    substrate::hook_message(cls, sel, Replacement, Slot);
}

template <auto Implementation>
void add(Class cls, SEL sel, const char* types) {
    objc::add_method(cls, sel, Implementation, types);
}

}  // namespace addon
