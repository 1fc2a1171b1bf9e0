#pragma once

// Every change of any scene's layers hands the layers on to the system, then asks
// every floating window to refresh its hosted layers: one broadcast per change.

#include "objc/objc.h"

namespace integration {

extern void (*g_set_layers_previous)(id, SEL, id);
void set_layers(id self, SEL sel, id layers);

}  // namespace integration
