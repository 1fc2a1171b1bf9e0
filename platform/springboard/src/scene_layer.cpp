// FBSceneLayer: one layer of a scene, of a kind (app, external, keyboard). A layer
// names its scene weakly: the scene holds its layers through its layer manager.

#include "scene_objects.h"

namespace springboard_impl {

namespace {

objc::IvarBlock<SceneLayerState> s_storage;

long kind(id self, SEL) { return static_cast<long>(s_storage(self).kind); }
id scene(id self, SEL) { return s_storage(self).scene.get(); }

}  // namespace

SceneLayerState& scene_layer_state(id layer) { return s_storage(layer); }

void register_scene_layer(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("NSObject"), "FBSceneLayer");
    if (!cls) return;
    s_storage.add_to(cls);
    objc::add_method(cls, "kind"_sel, &kind, "q@:");
    objc::add_method(cls, "scene"_sel, &scene, "@@:");
    end_class(cls);
    classes().scene_layer = cls;
}

}  // namespace springboard_impl
