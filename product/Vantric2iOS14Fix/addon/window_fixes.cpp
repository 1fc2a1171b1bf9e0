#include "addon/window_fixes.h"

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIKit.h"
#include "common/class_cache.h"
#include "common/ivar_value.h"
#include "common/subviews.h"
#include "objc/message.h"
#include "objc/ref.h"

using namespace objc;
using namespace objc::literals;

namespace addon {

void (*g_update_layers_previous)(id, SEL) = nullptr;
void (*g_close_button_action_previous)(id, SEL, id) = nullptr;

namespace {

constexpr UIWindowLevel keyboard_layer_window_level = 10000.0;

common::KeptClass g_passthrough_window("FWPassthroughWindow");
common::KeptClass g_keyboard_host_view("_UIKeyboardLayerHostView");

// The add-on's own keyboard-layer window: made at the first need, kept for the
// process. Its frame is what initWithNoRotation gives it.
id& keyboard_layer_window() {
    static id window = nullptr;
    return window;
}

id make_keyboard_layer_window() {
    id window = send<id>(send<id>(g_passthrough_window.get(), "alloc"_sel), "initWithNoRotation"_sel);
    send(window, "setBackgroundColor:"_sel, send<id>(objc_getClass("UIColor"), "clearColor"_sel));
    send(window, "setWindowLevel:"_sel, keyboard_layer_window_level);
    send(window, "makeKeyAndVisible"_sel);
    return window;
}

void move_to_keyboard_layer_window(id host_view) {
    id& window = keyboard_layer_window();
    if (!window) window = make_keyboard_layer_window();
    common::remove_all_subviews(window);
    send(window, "addSubview:"_sel, host_view);
    send(host_view, "setClipsToBounds:"_sel, NO);
}

}  // namespace

id app_layout_roles_map(id self, SEL) { return common::ivar_value(self, "_rolesToLayoutItemsMap"); }

// Runs whether or not the main library's refresh did anything: a minimised window
// keeps its host views, and any keyboard host view among them still moves.
void update_layers(id self, SEL sel) {
    g_update_layers_previous(self, sel);
    AutoreleasePool pool;
    Class keyboard = g_keyboard_host_view.get();
    id subviews = send<id>(send<id>(self, "contentView"_sel), "subviews"_sel);
    unsigned long count = send<unsigned long>(subviews, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id subview = send<id>(subviews, "objectAtIndex:"_sel, i);
        if (keyboard && send<BOOL>(subview, "isKindOfClass:"_sel, keyboard)) move_to_keyboard_layer_window(subview);
    }
}

void close_button_action(id self, SEL sel, id sender) {
    if (send<BOOL>(send<id>(self, "contentView"_sel), "respondsToSelector:"_sel, "invalidate"_sel))
        send(send<id>(self, "contentView"_sel), "invalidate"_sel);
    g_close_button_action_previous(self, sel, sender);
}

}  // namespace addon
