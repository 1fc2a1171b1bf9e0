// The layer refresh: every host view of the content view is discarded and made
// anew, one per layer the scene has now. External-scene layers are shown in one
// process-wide window of their own above the overlay, in screen space.

#include <cstring>

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "common/subviews.h"
#include "objc/message.h"
#include "window/window_view.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

constexpr UIWindowLevel external_layer_window_level = 10000.0;

// Made at the first need and kept for the life of the process.
id& external_layer_window() {
    static id window = nullptr;
    return window;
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

void place_in_external_layer_window(id host_view) {
    id& window = external_layer_window();
    if (!window) window = make_external_layer_window();
    common::remove_all_subviews(window);
    send(window, "addSubview:"_sel, host_view);
}

void update_layers(id self, SEL) {
    AutoreleasePool pool;
    WindowRecord& r = record(self);
    if (!r.isOpen) return;
    id content_view = r.contentView;
    common::remove_all_subviews(content_view);
    id layers = send<id>(send<id>(r.scene, "layerManager"_sel), "layers"_sel);
    unsigned long count = send<unsigned long>(layers, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id layer = send<id>(layers, "objectAtIndex:"_sel, i);
        id host_view = send<id>(content_view, "_createHostViewForLayer:"_sel, layer);
        if (!host_view) continue;
        if (is_external_host_view(host_view)) {
            place_in_external_layer_window(host_view);
            continue;
        }
        send(host_view, "setFrame:"_sel, send<CGRect>(content_view, "frame"_sel));
        send(content_view, "addSubview:"_sel, host_view);
    }
    send(self, "layoutSubviews"_sel);
}

}  // namespace

void add_layer_refresh_methods(Class cls) { add_method(cls, "updateLayers"_sel, &update_layers); }

}  // namespace window
