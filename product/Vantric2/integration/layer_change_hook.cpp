#include "integration/layer_change_hook.h"

#include "objc/message.h"
#include "objc/runtime.h"

using namespace objc;
using namespace objc::literals;

namespace integration {

void (*g_set_layers_previous)(id, SEL, id) = nullptr;

// The broadcast comes once the system has stored the new layers, so every window's
// refresh sees the layers being set rather than those from before the change.
void set_layers(id self, SEL sel, id layers) {
    g_set_layers_previous(self, sel, layers);
    send(objc_getClass("FWPassthroughWindow"), "notifyUpdateLayers"_sel);
}

}  // namespace integration
