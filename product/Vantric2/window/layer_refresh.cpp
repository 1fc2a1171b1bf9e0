// The layer refresh: every host view of the content view is discarded and made
// anew, one per layer the scene has now. External-scene layers are shown in one
// process-wide window of their own above the overlay, in screen space, until the
// window that placed them closes, is minimised or its scene drops the layer.

#include <cstring>

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "common/layer_window.h"
#include "common/subviews.h"
#include "objc/message.h"
#include "window/layer_refresh.h"
#include "window/window_view.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

constexpr UIWindowLevel external_layer_window_level = 10000.0;

// Made at the first need and kept for the life of the process.
common::LayerWindow& external_layer_window() {
    static auto* window = new common::LayerWindow;
    return *window;
}

id make_external_layer_window() {
    id window = send<id>(send<id>(objc_getClass("FWPassthroughWindow"), "alloc"_sel), "initWithNoRotation"_sel);
    CGRect screen = send<CGRect>(send<id>(objc_getClass("UIScreen"), "mainScreen"_sel), "bounds"_sel);
    send(window, "setFrame:"_sel, screen);
    send(window, "setBackgroundColor:"_sel, send<id>(objc_getClass("UIColor"), "clearColor"_sel));
    send(window, "setWindowLevel:"_sel, external_layer_window_level);
    send(window, "makeKeyAndVisible"_sel);
    return window;
}

// The match is on the class name as text, so a subclass is not taken for one.
bool is_external_host_view(id host_view) {
    const char* name = class_getName(object_getClass(host_view));
    return std::strcmp(name, "_UIExternalSceneLayerHostView") == 0;
}

void update_layers(id self, SEL) {
    AutoreleasePool pool;
    WindowRecord& r = record(self);
    if (!r.isOpen) return;
    id content_view = r.contentView;
    common::remove_all_subviews(content_view);
    id layers = send<id>(send<id>(r.scene, "layerManager"_sel), "layers"_sel);
    unsigned long count = send<unsigned long>(layers, "count"_sel);
    bool placed_external = false;
    for (unsigned long i = 0; i < count; ++i) {
        id layer = send<id>(layers, "objectAtIndex:"_sel, i);
        id host_view = send<id>(content_view, "_createHostViewForLayer:"_sel, layer);
        if (!host_view) continue;
        if (is_external_host_view(host_view)) {
            external_layer_window().place(host_view, self, &make_external_layer_window);
            placed_external = true;
            continue;
        }
        send(host_view, "setFrame:"_sel, send<CGRect>(content_view, "frame"_sel));
        send(content_view, "addSubview:"_sel, host_view);
    }
    // The scene has no external layer now, so one this window placed before is gone;
    // another window's stays.
    if (!placed_external) external_layer_window().take_back(self);
    send(self, "layoutSubviews"_sel);
}

}  // namespace

void take_back_external_layer(id window) { external_layer_window().take_back(window); }

void place_external_layers(id window) {
    AutoreleasePool pool;
    // `subviews` answers a copy, so the walk survives the moves.
    id host_views = send<id>(record(window).contentView, "subviews"_sel);
    unsigned long count = send<unsigned long>(host_views, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id host_view = send<id>(host_views, "objectAtIndex:"_sel, i);
        if (is_external_host_view(host_view))
            external_layer_window().place(host_view, window, &make_external_layer_window);
    }
}

void add_layer_refresh_methods(Class cls) { add_method(cls, "updateLayers"_sel, &update_layers); }

}  // namespace window
