// FBSceneLayerManager: a scene's layers in stacking order. `_setLayers:` is how the
// system gives a scene its layers, each time as new layer objects; the device sends
// it as a message, so a replacement installed by a loaded library runs first.

#include "scene_objects.h"

namespace springboard_impl {

namespace {

objc::IvarBlock<LayerManagerState> s_storage;

// Retained and autoreleased: the next _setLayers: must not free an array a caller
// is still walking.
id layers(id self, SEL) {
    LayerManagerState& state = s_storage(self);
    if (!state.layers) state.layers = ns::array();
    return objc_autorelease(objc_retain(state.layers.get()));
}

// Keeps a copy, so a caller's mutable array changing later does not change the
// scene's layers; anything other than an array (nil included) leaves no layers.
void set_layers(id self, SEL, id new_layers) {
    LayerManagerState& state = s_storage(self);
    if (ns::is_array(new_layers))
        state.layers = adopt(objc::send<id>(new_layers, "copy"_sel));
    else
        state.layers = ns::array();
}

id scene(id self, SEL) { return s_storage(self).scene.get(); }

}  // namespace

LayerManagerState& layer_manager_state(id manager) { return s_storage(manager); }

void register_scene_layer_manager(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("NSObject"), "FBSceneLayerManager");
    if (!cls) return;
    s_storage.add_to(cls);
    objc::add_method(cls, "layers"_sel, &layers, "@@:");
    objc::add_method(cls, "_setLayers:"_sel, &set_layers, "v@:@");
    objc::add_method(cls, "scene"_sel, &scene, "@@:");
    end_class(cls);
    classes().scene_layer_manager = cls;
}

}  // namespace springboard_impl
