#include "integration/switcher_hooks.h"

#include "UIKit/UIKit.h"
#include "common/class_cache.h"
#include "common/window_opening.h"
#include "dispatch/dispatch.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "window/layer_refresh.h"

using namespace objc;
using namespace objc::literals;

namespace integration {

id (*g_card_init_with_frame_previous)(id, SEL, CGRect) = nullptr;

namespace {

constexpr std::int64_t step_delay = NSEC_PER_SEC / 10;

common::CachedClass g_application_controller("SBApplicationController");
common::CachedClass g_keep_alive("FWKeepAliveManager");
common::CachedClass g_container_class("_UISceneLayerHostContainerView");

id flex_helper() { return objc_getClass("FWFlexHelper"); }

id card_layout(id card) { return send<id>(send<id>(card, "view"_sel), "appLayout"_sel); }

// The container made for the scene, filled with one host view per layer; each host
// view gets the container's frame as it is at that moment.
Ref<> make_container(id scene) {
    Ref<> container = common::make_scene_container(g_container_class.get(), scene);
    id layers = send<id>(send<id>(send<id>(container, "scene"_sel), "layerManager"_sel), "layers"_sel);
    unsigned long count = send<unsigned long>(layers, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id host_view = send<id>(container, "_createHostViewForLayer:"_sel, send<id>(layers, "objectAtIndex:"_sel, i));
        send(host_view, "setFrame:"_sel, send<CGRect>(container, "frame"_sel));
        send(container, "addSubview:"_sel, host_view);
    }
    return container;
}

void open_window(const Ref<>& scene_identifier, const Ref<>& bundle_identifier, const Ref<>& application,
                 const Ref<>& overlay) {
    AutoreleasePool pool;
    id scene = send<id>(flex_helper(), "getFBScene:"_sel, scene_identifier);
    // The scene went in the meantime (the app ended): a window without one could
    // not be sized or closed.
    if (!scene) return;
    Ref<> container = make_container(scene);
    Ref<> window = common::make_floating_window(objc_getClass("FWWindowView"), container, bundle_identifier, scene);
    // An external scene is shown in screen space above every window, as a refresh
    // places it, not scaled inside this one until the next layer change.
    window::place_external_layers(window);
    common::show_floating_window(window, application, overlay);
    send(container, "setFrame:"_sel, send<CGRect>(send<id>(objc_getClass("UIScreen"), "mainScreen"_sel), "bounds"_sel));
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, step_delay), dispatch_get_main_queue(),
                   [window] { send(window, "layoutSubviews"_sel); });
}

}  // namespace

id card_init_with_frame(id self, SEL sel, CGRect frame) {
    id card = g_card_init_with_frame_previous(self, sel, frame);
    Ref<> recognizer = adopt(send<id>(send<id>(objc_getClass("UILongPressGestureRecognizer"), "alloc"_sel),
                                      "initWithTarget:action:"_sel, card, "FWlongPressAction:"_sel));
    send(card, "addGestureRecognizer:"_sel, recognizer);
    return card;
}

void card_long_press_action(id self, SEL, id recognizer) {
    if (send<UIGestureRecognizerState>(recognizer, "state"_sel) != UIGestureRecognizerStateBegan) return;
    Ref<> bundle_identifier = send<id>(card_layout(self), "FWbundleIdentifier"_sel);
    Ref<> scene_identifier = send<id>(card_layout(self), "FWgetSceneIdentifier"_sel);
    id controller = send<id>(g_application_controller.get(), "sharedInstance"_sel);
    Ref<> application = send<id>(controller, "applicationWithBundleIdentifier:"_sel, bundle_identifier);
    if (!send<BOOL>(send<id>(application, "processState"_sel), "isRunning"_sel)) return;
    // A running app whose scene has not appeared yet gets nothing either, as one that
    // is not running: a window needs the scene for its size and its close.
    if (!send<id>(flex_helper(), "getFBScene:"_sel, scene_identifier)) return;
    if (Class keep_alive = g_keep_alive.get())
        send(keep_alive, "setForegroundSceneID:WithBool:"_sel, scene_identifier, YES);
    Ref<> overlay = send<id>(objc_getClass("FWPassthroughWindow"), "sharedInstance"_sel);
    send(flex_helper(), "wakeUpScene:"_sel, scene_identifier);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, step_delay), dispatch_get_main_queue(),
                   [scene_identifier, bundle_identifier, application, overlay] {
                       open_window(scene_identifier, bundle_identifier, application, overlay);
                   });
}

id card_main_view_for_bundle(id, SEL, id bundle_identifier) {
    return send<id>(flex_helper(), "createLayerHostView:"_sel, bundle_identifier);
}

id card_main_view(id self, SEL) {
    id bundle_identifier = send<id>(card_layout(self), "FWbundleIdentifier"_sel);
    if (!send<id>(flex_helper(), "getFBScene:"_sel, bundle_identifier)) return nil;
    return send<id>(flex_helper(), "createLayerHostView:"_sel, bundle_identifier);
}

}  // namespace integration
