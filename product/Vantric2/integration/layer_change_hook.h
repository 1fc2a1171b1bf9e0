#pragma once

// Every change of any scene's layers first asks every floating window to refresh
// its hosted layers, then hands the layers on to the system.

#include "objc/objc.h"

namespace integration {

extern void (*g_set_layers_previous)(id, SEL, id);
void set_layers(id self, SEL sel, id layers);

}  // namespace integration
