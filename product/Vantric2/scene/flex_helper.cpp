// Scenes are found in the scene manager's table, read afresh at every call from its
// _scenesByID, found by name on the manager's actual class. An identifier is a
// scene identifier or any text contained in one, such as a bundle identifier.

#include "scene/flex_helper.h"

#include "CoreGraphics/CoreGraphics.h"
#include "common/class_cache.h"
#include "common/ivar_value.h"
#include "objc/block.h"
#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"

using namespace objc;
using namespace objc::literals;

namespace scene {

namespace {

using common::ivar_value;

common::CachedClass g_scene_manager_class("FBSceneManager");
common::CachedClass g_context_host_class("_UIContextLayerHostView");

id scene_table() {
    id manager = send<id>(g_scene_manager_class.get(), "sharedInstance"_sel);
    return manager ? ivar_value(manager, "_scenesByID") : nil;
}

// The first key, in the table's own order, that contains the identifier.
id first_containing_key(id table, id identifier) {
    id keys = send<id>(table, "allKeys"_sel);
    unsigned long count = send<unsigned long>(keys, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id key = send<id>(keys, "objectAtIndex:"_sel, i);
        if (send<BOOL>(key, "containsString:"_sel, identifier)) return key;
    }
    return nil;
}

Class helper(id self) { return reinterpret_cast<Class>(self); }

id get_fb_scene(id, SEL, id identifier) {
    id table = scene_table();
    if (!table || !identifier) return nil;
    if (id exact = send<id>(table, "objectForKey:"_sel, identifier)) return exact;
    id key = first_containing_key(table, identifier);
    return key ? send<id>(table, "objectForKey:"_sel, key) : nil;
}

id get_fb_scene_layer(id, SEL, id identifier) {
    id table = scene_table();
    if (!table || !identifier) return nil;
    id key = first_containing_key(table, identifier);
    if (!key) return nil;
    id scene = send<id>(table, "objectForKey:"_sel, key);
    id layers = send<id>(send<id>(scene, "layerManager"_sel), "layers"_sel);
    if (send<unsigned long>(layers, "count"_sel) == 0) return nil;
    return send<id>(layers, "objectAtIndex:"_sel, 0UL);
}

id create_layer_host_view(id self, SEL, id identifier) {
    id layer = send<id>(helper(self), "getFBSceneLayer:"_sel, identifier);
    Class host_class = g_context_host_class.get();
    if (!host_class) return nil;
    id view = send<id>(send<id>(host_class, "alloc"_sel), "initWithSceneLayer:"_sel, layer);
    send(view, "setFrame:"_sel, send<CGRect>(send<id>(objc_getClass("UIScreen"), "mainScreen"_sel), "bounds"_sel));
    // Autoreleased, as for any method outside the alloc/new/copy family: the caller
    // takes its own reference and then owns the view.
    return objc_autorelease(view);
}

// Writes the settings' one-byte foreground flag, then hands the settings back.
void set_foreground(id self, id identifier, bool foreground) {
    id scene = send<id>(helper(self), "getFBScene:"_sel, identifier);
    if (!scene) return;
    id settings = ivar_value(scene, "_mutableSettings");
    Ivar flag = settings ? class_getInstanceVariable(object_getClass(settings), "_foreground") : nullptr;
    if (!flag) return;
    *(reinterpret_cast<unsigned char*>(settings) + ivar_getOffset(flag)) = foreground ? 1 : 0;
    send(scene, "updateSettings:withTransitionContext:completion:"_sel, settings, nil, Block<void(BOOL)>());
}

void wake_up_scene(id self, SEL, id identifier) { set_foreground(self, identifier, true); }
void sleep_scene(id self, SEL, id identifier) { set_foreground(self, identifier, false); }

}  // namespace

void register_flex_helper_class() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "FWFlexHelper", 0);
    if (!cls) return;
    add_class_method(cls, "getFBScene:"_sel, &get_fb_scene);
    add_class_method(cls, "getFBSceneLayer:"_sel, &get_fb_scene_layer);
    add_class_method(cls, "createLayerHostView:"_sel, &create_layer_host_view);
    add_class_method(cls, "wakeUpScene:"_sel, &wake_up_scene);
    add_class_method(cls, "wakeUpApplication:"_sel, &wake_up_scene);
    add_class_method(cls, "sleepScene:"_sel, &sleep_scene);
    objc_registerClassPair(cls);
}

}  // namespace scene
