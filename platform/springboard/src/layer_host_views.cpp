// The layer-host views: _UIContextLayerHostView, _UIExternalSceneLayerHostView and,
// from 14.0, _UIKeyboardLayerHostView. Each is a plain UIView subclass made with
// initWithSceneLayer: that keeps its layer (`sceneLayer`; UIView's own `layer` is
// left alone), so that a renderer can draw the layer's scene live at the scene's
// current frame. A view starts at the scene's size, at the origin.

#include <algorithm>

#include "UIKit/UIView.h"
#include "springboard/device_readout.h"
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

// An external scene covers only its floating panel; elsewhere touches go through.
BOOL external_point_inside(id self, SEL, CGPoint point, id) {
    return CGRectContainsPoint(springboard::external_panel_rect(objc::send<CGRect>(self, "bounds"_sel)), point);
}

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
        if (host.slot == &Classes::external_host_view)
            objc::add_method(cls, "pointInside:withEvent:"_sel, &external_point_inside);
        end_class(cls);
        classes().*host.slot = cls;
    }
}

}  // namespace springboard_impl

namespace springboard {

CGRect external_panel_rect(CGRect bounds) {
    const double w = std::min(bounds.size.width, 220.0);
    const double h = std::min(bounds.size.height, 124.0);
    const double x = bounds.origin.x + std::max(0.0, bounds.size.width - w - 16);
    const double y = bounds.origin.y + std::max(0.0, bounds.size.height - h - 48);
    return CGRectMake(x, y, std::max(0.0, w), std::max(0.0, h));
}

}  // namespace springboard
