#pragma once

// The per-app split-screen capability, decided by the scale-mode file where it has
// an entry for the app and by the system otherwise. The file is read at every call,
// except within a layout pass, which has just read it (window/scale_mode.h).

#include "objc/objc.h"

namespace integration {

extern BOOL (*g_is_medusa_capable_previous)(id, SEL);
BOOL is_medusa_capable(id self, SEL sel);

}  // namespace integration
