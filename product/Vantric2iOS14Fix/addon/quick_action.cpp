#include "addon/quick_action.h"

#include "CoreGraphics/CoreGraphics.h"
#include "Foundation/Foundation.h"
#include "dispatch/dispatch.h"
#include "common/class_cache.h"
#include "common/window_opening.h"
#include "objc/message.h"
#include "objc/ref.h"

using namespace objc;
using namespace objc::literals;

namespace addon {

id (*g_shortcut_items_previous)(id, SEL) = nullptr;
void (*g_activate_shortcut_previous)(id, SEL, id, id, id) = nullptr;

namespace {

constexpr const char* item_title = "Vantric2";
constexpr const char* item_type = "hesket.vantric2-ios14fix";
constexpr std::uint64_t scene_wait_interval = 3 * NSEC_PER_SEC / 10;

common::KeptClass g_shortcut_item("SBSApplicationShortcutItem");
common::KeptClass g_flex_helper("FWFlexHelper");
common::KeptClass g_keep_alive("FWKeepAliveManager");
common::KeptClass g_container("_UISceneLayerHostContainerView");
common::KeptClass g_window_view("FWWindowView");
common::KeptClass g_application_controller("SBApplicationController");
common::KeptClass g_passthrough_window("FWPassthroughWindow");

// At most one wait at a time: a new request cancels and replaces it.
dispatch_source_t& scene_wait_timer() {
    static auto* timer = new dispatch_source_t;
    return *timer;
}

void cancel_scene_wait() {
    dispatch_source_t& timer = scene_wait_timer();
    if (timer) dispatch_source_cancel(timer);
    timer = nullptr;
}

// The bundle-identifier getter the icon view has: the first of the two it answers.
SEL bundle_identifier_getter(id icon_view) {
    if (send<BOOL>(icon_view, "respondsToSelector:"_sel, "applicationBundleIdentifier"_sel))
        return "applicationBundleIdentifier"_sel;
    if (send<BOOL>(icon_view, "respondsToSelector:"_sel, "applicationBundleIdentifierForShortcuts"_sel))
        return "applicationBundleIdentifierForShortcuts"_sel;
    return nullptr;
}

Ref<> make_item(id bundle_identifier) {
    Ref<> item = adopt(send<id>(send<id>(g_shortcut_item.get(), "alloc"_sel), "init"_sel));
    send(item, "setLocalizedTitle:"_sel, ns::string(item_title));
    send(item, "setBundleIdentifierToLaunch:"_sel, bundle_identifier);
    send(item, "setType:"_sel, ns::string(item_type));
    return item;
}

void open_window(id scene, id scene_identifier, id bundle_identifier) {
    if (Class keep_alive = g_keep_alive.get())
        send(keep_alive, "setForegroundSceneID:WithBool:"_sel, scene_identifier, YES);
    send(g_flex_helper.get(), "wakeUpScene:"_sel, bundle_identifier);
    // The host views come from the broadcast below, not from here.
    Ref<> container = common::make_scene_container(g_container.get(), scene);
    Ref<> window = common::make_floating_window(g_window_view.get(), container, bundle_identifier, scene);
    id controller = send<id>(g_application_controller.get(), "sharedInstance"_sel);
    id application = send<id>(controller, "applicationWithBundleIdentifier:"_sel, bundle_identifier);
    common::show_floating_window(window, application, send<id>(g_passthrough_window.get(), "sharedInstance"_sel));
    send(g_passthrough_window.get(), "notifyUpdateLayers"_sel);
}

// One tick of the wait: nothing until the app's scene has an identifier, then the
// wait ends and the window is built, once.
void scene_wait_step(const Ref<>& bundle_identifier) {
    AutoreleasePool pool;
    id scene = send<id>(g_flex_helper.get(), "getFBScene:"_sel, bundle_identifier);
    Ref<> scene_identifier = send<id>(scene, "identifier"_sel);
    if (!scene_identifier) return;
    // Cancelling drops this handler; what it needs from here on is held locally.
    Ref<> held_scene = scene;
    Ref<> held_bundle = bundle_identifier;
    cancel_scene_wait();
    open_window(held_scene, scene_identifier, held_bundle);
}

void start_scene_wait(id bundle_identifier) {
    cancel_scene_wait();
    dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    dispatch_source_set_timer(timer, dispatch_walltime(nullptr, 0), scene_wait_interval, 0);
    Ref<> bundle = bundle_identifier;
    dispatch_source_set_event_handler(timer, [bundle] { scene_wait_step(bundle); });
    scene_wait_timer() = timer;
    dispatch_resume(timer);
}

}  // namespace

id shortcut_items(id self, SEL sel) {
    id items = g_shortcut_items_previous(self, sel);
    SEL getter = bundle_identifier_getter(self);
    if (!getter) return items;
    id bundle_identifier = send<id>(self, getter);
    if (!bundle_identifier || !items) return items;
    // Without the item class there is no item, and a list takes no nil: the
    // home screen's own items stay as they are.
    Ref<> item = make_item(bundle_identifier);
    if (!item) return items;
    Ref<> extended = adopt(send<id>(items, "mutableCopy"_sel));
    send(extended, "addObject:"_sel, item.get());
    return objc_autorelease(extended.take());
}

void activate_shortcut(id self, SEL sel, id item, id bundle_identifier, id icon_view) {
    if (!send<BOOL>(send<id>(item, "type"_sel), "isEqualToString:"_sel, ns::string(item_type))) {
        g_activate_shortcut_previous(self, sel, item, bundle_identifier, icon_view);
        return;
    }
    id application = send<id>(objc_getClass("UIApplication"), "sharedApplication"_sel);
    send<BOOL>(application, "launchApplicationWithIdentifier:suspended:"_sel, bundle_identifier, YES);
    start_scene_wait(bundle_identifier);
}

}  // namespace addon
