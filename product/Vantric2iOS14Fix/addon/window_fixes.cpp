#include "addon/window_fixes.h"

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIKit.h"
#include "common/class_cache.h"
#include "common/ivar_value.h"
#include "common/layer_window.h"
#include "objc/message.h"
#include "objc/ref.h"

using namespace objc;
using namespace objc::literals;

namespace addon {

id (*g_init_with_content_previous)(id, SEL, id, id, id) = nullptr;
void (*g_update_layers_previous)(id, SEL) = nullptr;
void (*g_close_button_action_previous)(id, SEL, id) = nullptr;
void (*g_min_button_action_previous)(id, SEL, id) = nullptr;

namespace {

constexpr UIWindowLevel keyboard_layer_window_level = 10000.0;

common::KeptClass g_passthrough_window("FWPassthroughWindow");
common::KeptClass g_keyboard_host_view("_UIKeyboardLayerHostView");

// The add-on's own keyboard-layer window: made at the first need, kept for the
// process. Its frame is what initWithNoRotation gives it.
common::LayerWindow& keyboard_layer_window() {
    static auto* window = new common::LayerWindow;
    return *window;
}

id make_keyboard_layer_window() {
    id window = send<id>(send<id>(g_passthrough_window.get(), "alloc"_sel), "initWithNoRotation"_sel);
    send(window, "setBackgroundColor:"_sel, send<id>(objc_getClass("UIColor"), "clearColor"_sel));
    send(window, "setWindowLevel:"_sel, keyboard_layer_window_level);
    send(window, "makeKeyAndVisible"_sel);
    return window;
}

// Moves every keyboard host view of the window's content view into the keyboard-
// layer window, which keeps the last; answers whether there was one.
bool move_keyboard_host_views(id window) {
    Class keyboard = g_keyboard_host_view.get();
    if (!keyboard) return false;
    bool moved = false;
    id subviews = send<id>(send<id>(window, "contentView"_sel), "subviews"_sel);
    unsigned long count = send<unsigned long>(subviews, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id subview = send<id>(subviews, "objectAtIndex:"_sel, i);
        if (!send<BOOL>(subview, "isKindOfClass:"_sel, keyboard)) continue;
        keyboard_layer_window().place(subview, window, &make_keyboard_layer_window);
        send(subview, "setClipsToBounds:"_sel, NO);
        moved = true;
    }
    return moved;
}

}  // namespace

id app_layout_roles_map(id self, SEL) { return common::ivar_value(self, "_rolesToLayoutItemsMap"); }

// A window opened from the switcher is built around host views made directly, with
// no refresh to follow: its keyboard layers move out as it is built.
id init_with_content(id self, SEL sel, id content_view, id bundle_identifier, id scene) {
    self = g_init_with_content_previous(self, sel, content_view, bundle_identifier, scene);
    AutoreleasePool pool;
    if (self) move_keyboard_host_views(self);
    return self;
}

// Runs whether or not the main library's refresh did anything: a minimised window
// keeps its host views, and any keyboard host view among them still moves. A
// refresh that meets no keyboard layer takes back the one this window placed: its
// scene has dropped it. Another window's stays.
void update_layers(id self, SEL sel) {
    g_update_layers_previous(self, sel);
    AutoreleasePool pool;
    if (!move_keyboard_host_views(self)) keyboard_layer_window().take_back(self);
}

void close_button_action(id self, SEL sel, id sender) {
    if (send<BOOL>(send<id>(self, "contentView"_sel), "respondsToSelector:"_sel, "invalidate"_sel))
        send(send<id>(self, "contentView"_sel), "invalidate"_sel);
    keyboard_layer_window().take_back(self);
    g_close_button_action_previous(self, sel, sender);
}

// Minimised, the window shows no layers, so its keyboard goes too; restoring
// refreshes the window, which brings it back.
void min_button_action(id self, SEL sel, id sender) {
    g_min_button_action_previous(self, sel, sender);
    if (!send<BOOL>(self, "isOpen"_sel)) keyboard_layer_window().take_back(self);
}

}  // namespace addon
