// _UISceneLayerHostContainerView: the view that hosts a scene. Up to 14.x it is made
// with initWithScene:, from 15.0 with initWithScene:debugDescription:; it starts at
// the scene's frame. For each layer it makes a new host view of the class that the
// layer's kind calls for on this OS: external layers get _UIExternalSceneLayerHostView,
// keyboard layers _UIKeyboardLayerHostView from 14.0 (where that class exists), and
// everything else _UIContextLayerHostView. `invalidate` is recorded.

#include "UIKit/UIView.h"
#include "model.h"
#include "scene_hosting.h"

namespace springboard_impl {

namespace {

struct ContainerState {
    Ref<> scene;
    bool invalidated = false;
};
objc::IvarBlock<ContainerState> s_storage;

id init_common(id self, id scene) {
    if (!is_kind(scene, classes().scene)) scene = nil;
    const CGRect frame = scene ? objc::send<CGRect>(objc::send<id>(scene, "settings"_sel), "frame"_sel) : CGRectZero;
    self = objc::send_super<id>(classes().container_view, self, "initWithFrame:"_sel, frame);
    if (self) s_storage(self).scene = scene;
    return self;
}

id init_with_scene(id self, SEL, id scene) { return init_common(self, scene); }
id init_with_scene_description(id self, SEL, id scene, id) { return init_common(self, scene); }

id scene(id self, SEL) { return s_storage(self).scene.get(); }

Class host_class_for(springboard::LayerKind kind) {
    Class cls = nullptr;
    if (kind == springboard::LayerKind::external) cls = classes().external_host_view;
    if (kind == springboard::LayerKind::keyboard) cls = classes().keyboard_host_view;  // nil before 14.0
    // A device without the specialised class hosts the layer in a context view.
    return cls ? cls : classes().context_host_view;
}

id create_host_view_for_layer(id, SEL, id layer) {
    if (!is_kind(layer, classes().scene_layer)) return nil;
    const auto kind = static_cast<springboard::LayerKind>(objc::send<long>(layer, "kind"_sel));
    Class cls = host_class_for(kind);
    if (!cls) return nil;
    id view = objc::send<id>(objc::send<id>(as_id(cls), "alloc"_sel), "initWithSceneLayer:"_sel, layer);
    return objc_autorelease(view);
}

void invalidate(id self, SEL) {
    ContainerState& state = s_storage(self);
    state.invalidated = true;
    const std::string identifier =
        is_kind(state.scene, classes().scene) ? text_of(objc::send<id>(state.scene.get(), "identifier"_sel)) : "";
    model().logs.invalidations.push({identifier, now_ns()});
}

}  // namespace

bool container_is_invalidated(id view) {
    return is_kind(view, classes().container_view) && s_storage(view).invalidated;
}

void register_container_view(const VersionTraits& traits) {
    Class cls = begin_class(objc_getClass("UIView"), "_UISceneLayerHostContainerView");
    if (!cls) return;
    s_storage.add_to(cls);
    if (traits.has(Difference::container_init_with_description))
        objc::add_method(cls, "initWithScene:debugDescription:"_sel, &init_with_scene_description, "@@:@@");
    else
        objc::add_method(cls, "initWithScene:"_sel, &init_with_scene, "@@:@");
    objc::add_method(cls, "scene"_sel, &scene, "@@:");
    objc::add_method(cls, "_createHostViewForLayer:"_sel, &create_host_view_for_layer, "@@:@");
    objc::add_method(cls, "invalidate"_sel, &invalidate, "v@:");
    end_class(cls);
    classes().container_view = cls;
}

}  // namespace springboard_impl
