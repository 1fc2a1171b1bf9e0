#pragma once

// Code made at run time for the hooks of inherited methods: a few instructions that
// load a constant into the register where the selector travels and jump to a fixed
// function, which then finds the hook's class and selector in that constant. Each
// piece lives for the process in memory of its own, written once and then made
// executable and read-only.
//
// Thread rule: any thread; what it answers may be called from any thread.

#include "objc/objc.h"

namespace substrate::detail {

// Code that calls `target` with every argument as it came, except the selector,
// which becomes `context`. With `selector_third`, the selector is the third
// argument (a hidden result pointer comes first). Stops the process when no
// executable memory can be had or the machine's code is not one this knows.
IMP make_trampoline_code(IMP target, const void* context, bool selector_third);

}  // namespace substrate::detail
