#include "addon/scene_lookup.h"

#include "Foundation/Foundation.h"
#include "common/class_cache.h"
#include "common/ivar_value.h"
#include "objc/message.h"
#include "objc/ref.h"

using namespace objc;
using namespace objc::literals;

namespace addon {

id (*g_get_scene_previous)(id, SEL, id) = nullptr;
void (*g_wake_scene_previous)(id, SEL, id) = nullptr;
void (*g_sleep_scene_previous)(id, SEL, id) = nullptr;

namespace {

using common::ivar_value;

common::KeptClass g_scene_manager("FBSceneManager");
common::KeptClass g_flex_helper("FWFlexHelper");

// Applies a fresh copy of the scene's current settings with the flag changed, so
// every other setting stays as it is.
void set_foreground(id identifier, bool foreground) {
    id scene = send<id>(g_flex_helper.get(), "getFBScene:"_sel, identifier);
    if (!scene) return;
    Ref<> settings = adopt(send<id>(send<id>(scene, "settings"_sel), "mutableCopy"_sel));
    send(settings, "setForeground:"_sel, BOOL(foreground));
    send(scene, "updateSettings:withTransitionContext:"_sel, settings, nil);
}

}  // namespace

// Containment only: the first key in the table's own order that contains the
// identifier wins, even when a later key equals it.
id get_fb_scene(id, SEL, id identifier) {
    id manager = send<id>(g_scene_manager.get(), "sharedInstance"_sel);
    id table = ivar_value(ivar_value(manager, "_workspace"), "_allScenesByID");
    if (!table || !identifier) return nil;
    id keys = send<id>(table, "allKeys"_sel);
    unsigned long count = send<unsigned long>(keys, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id key = send<id>(keys, "objectAtIndex:"_sel, i);
        if (send<BOOL>(key, "containsString:"_sel, identifier)) return send<id>(table, "objectForKeyedSubscript:"_sel, key);
    }
    return nil;
}

void wake_up_scene(id, SEL, id identifier) { set_foreground(identifier, true); }
void sleep_scene(id, SEL, id identifier) { set_foreground(identifier, false); }

id container_init_with_scene(id self, SEL, id scene) {
    return send<id>(self, "initWithScene:debugDescription:"_sel, scene, ns::string(""));
}

}  // namespace addon
