// The window commands of the title bar's buttons: close, minimise and restore,
// maximise.

#include <vector>

#include "Foundation/Foundation.h"
#include "objc/message.h"
#include "window/command_animation.h"
#include "window/layer_refresh.h"
#include "window/scene_settings.h"
#include "window/theme.h"
#include "window/window_view.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

// A minimised window is a 100 × 24 tab: the minimise button and the title cover it.
constexpr CGRect minimised_bar_frame = {{0, 0}, {100, 24}};
// The border the window shows while a minimise or restore animates.
constexpr double animating_border_width = 1.0;

void set_border_width(id view, double width) { send(send<id>(view, "layer"_sel), "setBorderWidth:"_sel, width); }

CGRect frame_of(id view) { return send<CGRect>(view, "frame"_sel); }

// The scene's last window: the scene goes to the background (the keep-alive add-on
// is told so) and gets back the frame it had before a window resized it.
void send_scene_away(id self, WindowRecord& r, id scene_identifier) {
    if (Class keep_alive = NSClassFromString(ns::string("FWKeepAliveManager")))
        send(keep_alive, "setForegroundSceneID:WithBool:"_sel, scene_identifier, NO);
    send(objc_getClass("FWFlexHelper"), "sleepScene:"_sel, scene_identifier);
    if (!CGRectIsEmpty(r.sceneFrameBeforeResize)) give_back_scene_frame(self, r.sceneFrameBeforeResize);
}

// `this` (the window) may be gone from the view tree afterwards; the caller's
// reference keeps it alive.
void close_button_action(id self, SEL, id) {
    WindowRecord& r = record(self);
    Ref<> scene_identifier = send<id>(r.scene, "identifier"_sel);
    // Another window still shows the scene: it stays awake and as that window sized
    // it, and that window takes over the frame to give back if it has none.
    std::vector<id> others = other_windows_of_scene(self);
    if (others.empty()) send_scene_away(self, r, scene_identifier);
    for (id other : others)
        if (CGRectIsEmpty(record(other).sceneFrameBeforeResize))
            record(other).sceneFrameBeforeResize = r.sceneFrameBeforeResize;
    take_back_external_layer(self);
    send(r.contentView, "removeFromSuperview"_sel);
    Ref<> held = self;
    send(self, "removeFromSuperview"_sel);
}

void minimise(id self, WindowRecord& r) {
    r.prevFrame = frame_of(self);
    Ref<> held = self;
    run_command_animation(
        self,
        [held] {
            WindowRecord& w = record(held);
            w.saveTitleLabelFrame = frame_of(w.titleLabel);
            w.saveMinButtonFrame = frame_of(w.minButton);
            set_border_width(held, animating_border_width);
            CGRect f = frame_of(held);
            send(held, "setFrame:"_sel, CGRect{f.origin, minimised_bar_frame.size});
            send(w.minButton, "setFrame:"_sel, minimised_bar_frame);
            send(w.titleLabel, "setFrame:"_sel, minimised_bar_frame);
            send(w.minButton, "setBackgroundColor:"_sel, theme().title_bar.color);
        },
        [held] { set_border_width(held, 0.0); });
    r.isOpen = false;
    // The tab shows no layers: an external one this window placed goes with them.
    take_back_external_layer(self);
}

void restore(id self, WindowRecord& r) {
    Ref<> held = self;
    run_command_animation(
        self,
        [held] {
            WindowRecord& w = record(held);
            set_border_width(held, animating_border_width);
            CGRect f = frame_of(held);
            send(held, "setFrame:"_sel, CGRect{f.origin, w.prevFrame.size});
            send(w.minButton, "setFrame:"_sel, w.saveMinButtonFrame);
            send(w.titleLabel, "setFrame:"_sel, w.saveTitleLabelFrame);
            send(w.minButton, "setBackgroundColor:"_sel, theme().min_button.color);
        },
        [held] { set_border_width(held, 0.0); });
    r.isOpen = true;
    // Refreshes were skipped while minimised, so the host views may be of layers
    // that are gone. The content is laid out for the restored size first: the new
    // host views take the content view's frame, which the tab's layout left
    // degenerate. Sent as messages, so a replacement's additions run too.
    send(self, "layoutSubviews"_sel);
    send(self, "updateLayers"_sel);
}

void min_button_action(id self, SEL, id) {
    WindowRecord& r = record(self);
    if (r.isOpen)
        minimise(self, r);
    else
        restore(self, r);
}

// The screen as the user sees it, in the coordinates of the window's superview: on
// a phone the overlay turns with the device, so its space is the turned screen. A
// window in no window hierarchy takes the screen's bounds as they are.
CGRect screen_in_superview(id window) {
    CGRect screen = send<CGRect>(send<id>(objc_getClass("UIScreen"), "mainScreen"_sel), "bounds"_sel);
    id superview = send<id>(window, "superview"_sel);
    id host = send<id>(superview, "window"_sel);
    if (!host) return screen;
    CGRect in_host = send<CGRect>(host, "convertRect:fromWindow:"_sel, screen, nil);
    return send<CGRect>(superview, "convertRect:fromView:"_sel, in_host, host);
}

void max_button_action(id self, SEL, id) {
    Ref<> held = self;
    run_command_animation(self, [held] { send(held, "setFrame:"_sel, screen_in_superview(held)); });
}

}  // namespace

void add_command_methods(Class cls) {
    add_method(cls, "closeButtonAction:"_sel, &close_button_action);
    add_method(cls, "minButtonAction:"_sel, &min_button_action);
    add_method(cls, "maxButtonAction:"_sel, &max_button_action);
}

}  // namespace window
