#include "integration/layer_change_hook.h"

#include "objc/message.h"
#include "objc/runtime.h"

using namespace objc;
using namespace objc::literals;

namespace integration {

void (*g_set_layers_previous)(id, SEL, id) = nullptr;

void set_layers(id self, SEL sel, id layers) {
    send(objc_getClass("FWPassthroughWindow"), "notifyUpdateLayers"_sel);
    g_set_layers_previous(self, sel, layers);
}

}  // namespace integration
