// The layer-host views: _UIContextLayerHostView, _UIExternalSceneLayerHostView and,
// from 14.0, _UIKeyboardLayerHostView. Each is a plain UIView subclass made with
// initWithSceneLayer: that keeps its layer (`sceneLayer`; UIView's own `layer` is
// left alone), so that a renderer can draw the layer's scene live at the scene's
// current frame. A view starts at the scene's size, at the origin.

#include "UIKit/UIView.h"
#include "scene_hosting.h"
#include "scene_objects.h"

namespace springboard_impl {

namespace {

struct HostViewState {
    Ref<> scene_layer;
};

// One storage block per class: the three are siblings, not subclasses of each other.
struct HostViewClass {
    const char* name;
    Class Classes::*slot;
    objc::IvarBlock<HostViewState> storage;
};
HostViewClass s_host_classes[] = {
    {"_UIContextLayerHostView", &Classes::context_host_view, {}},
    {"_UIExternalSceneLayerHostView", &Classes::external_host_view, {}},
    {"_UIKeyboardLayerHostView", &Classes::keyboard_host_view, {}},
};

HostViewClass* host_class_of(id view) {
    for (HostViewClass& host : s_host_classes)
        if (is_kind(view, classes().*host.slot)) return &host;
    return nullptr;
}

id init_with_scene_layer(id self, SEL, id layer) {
    HostViewClass* host = host_class_of(self);
    if (!is_kind(layer, classes().scene_layer)) layer = nil;
    CGRect frame = CGRectZero;
    if (id scene = layer ? scene_layer_state(layer).scene.get() : nil) {
        const CGSize size = applied_settings(scene).frame.size;
        frame = CGRectMake(0, 0, size.width, size.height);
    }
    self = objc::send_super<id>(classes().*host->slot, self, "initWithFrame:"_sel, frame);
    if (self) host->storage(self).scene_layer = layer;
    return self;
}

id scene_layer(id self, SEL) { return host_class_of(self)->storage(self).scene_layer.get(); }

}  // namespace

id host_view_layer(id view) {
    HostViewClass* host = host_class_of(view);
    return host ? host->storage(view).scene_layer.get() : nil;
}

void register_host_views(const VersionTraits& traits) {
    for (HostViewClass& host : s_host_classes) {
        if (host.slot == &Classes::keyboard_host_view && !traits.has(Difference::keyboard_layer_host_view)) continue;
        Class cls = begin_class(objc_getClass("UIView"), host.name);
        if (!cls) continue;
        host.storage.add_to(cls);
        objc::add_method(cls, "initWithSceneLayer:"_sel, &init_with_scene_layer, "@@:@");
        objc::add_method(cls, "sceneLayer"_sel, &scene_layer, "@@:");
        end_class(cls);
        classes().*host.slot = cls;
    }
}

}  // namespace springboard_impl
