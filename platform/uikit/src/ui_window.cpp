// UIWindow: a root view on the screen, with a level, key status and a root view
// controller.

#include "UIKit/UIWindow.h"

#include "animator.h"
#include "view_geometry.h"
#include "view_hierarchy.h"
#include "view_controller_state.h"
#include "view_state.h"
#include "window_list.h"
#include "window_state.h"

namespace uikit_impl {

// Builds the UIWindow class at run time as a subclass of the view class, with each window's C++
// state held in this storage. Showing a window puts its root controller's view into it, and
// setting a controller on a visible window does so at once. A window and its root controller point
// at each other, and those two pointers have to change together. The view that was placed is
// remembered apart from the controller, so that it can be taken out later even if the controller
// now answers with another one.
objc::IvarBlock<WindowState> g_window_storage;

namespace {

id init_with_frame(id self, SEL, CGRect frame) {
    // The class named here is UIWindow itself, not the receiver's class, which for an instance of
    // a subclass would lead back into this function.
    self = objc::send_super<id>(classes().window, self, "initWithFrame:"_sel, frame);
    if (!self) return nil;
    // Windows start hidden and are shown by makeKeyAndVisible or setHidden:NO.
    view_state(self).hidden = true;
    // Comes after the flag is set, so the window list first meets the window as a hidden one.
    window_created(self);
    return self;
}

// The controller can outlive the window and does not own it, so its pointer is cleared here or it
// would dangle. Both steps precede the superclass's dealloc because they still need the window's
// state.
void dealloc(id self, SEL) {
    window_destroyed(self);
    if (id controller = window_state(self).root_view_controller) controller_state(controller).window = nullptr;
    objc::send_super(classes().window, self, "dealloc"_sel);
}

double window_level(id self, SEL) { return window_state(self).level; }
void set_window_level(id self, SEL, double level) { window_state(self).level = level; }

// An already visible window comes in front of the others of its level too.
void make_key_and_visible(id self, SEL) {
    // Read first, because setHidden:NO below changes the flag and the earlier state would be lost.
    const bool was_visible = !view_state(self).hidden;
    objc::send(self, "makeKeyWindow"_sel);
    // Sent as a message, so it runs set_hidden and with it the installing of the root view, even
    // for a window that was already visible.
    objc::send(self, "setHidden:"_sel, NO);
    if (was_visible) window_shown(self);
}
void make_key_window_message(id self, SEL) { make_key_window(self); }
BOOL is_key_window(id self, SEL) { return key_window() == self; }
// An empty body for becomeKeyWindow and resignKeyWindow, so that both can be sent to a plain
// window and a subclass override can call super.
void key_hook(id, SEL) {}

id root_view_controller(id self, SEL) { return window_state(self).root_view_controller; }

// Takes out only a view that is still a direct child of this window; one that has since been moved
// elsewhere stays where it is. The field is cleared before the message goes out, so code run by
// the removal already finds no installed view.
void remove_installed_root_view(id window) {
    WindowState& state = window_state(window);
    id installed = state.installed_root_view;
    state.installed_root_view = nullptr;
    if (installed && view_state(installed).superview == window) objc::send(installed, "removeFromSuperview"_sel);
}

// The controller's view goes in at once when the window is visible, otherwise when
// it is shown, so that a view given to the controller meanwhile is the one placed.
void set_root_view_controller(id self, SEL, id controller) {
    WindowState& state = window_state(self);
    // Setting the same controller again changes nothing, and its view is not placed afresh.
    if (state.root_view_controller.get() == controller) return;
    if (state.root_view_controller) controller_state(state.root_view_controller).window = nullptr;
    remove_installed_root_view(self);
    if (controller) {
        // A controller is the root of one window at a time. The other window gives it up through
        // its own setter, which takes the view out and clears the controller's pointer; the
        // assignment below must therefore come after it, or it would be wiped.
        if (id other = controller_state(controller).window; other && other != self)
            objc::send(other, "setRootViewController:"_sel, nil);
        controller_state(controller).window = self;
    }
    state.root_view_controller = controller;
    // Needs the assignment above, since install_root_view reads the controller from the window's
    // state.
    if (controller && !view_state(self).hidden) install_root_view(self);
}

void set_hidden(id self, SEL, BOOL hidden) {
    objc::send_super(classes().window, self, "setHidden:"_sel, hidden);
    // Showing a window that is already visible repeats this harmlessly, as an installed view is
    // left alone. Hiding leaves the root view in the window.
    if (!hidden) install_root_view(self);
}

// The responder chain goes from a window to the application object.
id next_responder(id, SEL) { return objc::send<id>(reinterpret_cast<id>(classes().application), "sharedApplication"_sel); }

id screen(id, SEL) { return objc::send<id>(reinterpret_cast<id>(classes().screen), "mainScreen"_sel); }

// Nil names the screen, unlike UIView's conversions.
CGPoint convert_point_to_window(id self, SEL, CGPoint point, id window) { return convert_point(point, self, window); }
CGPoint convert_point_from_window(id self, SEL, CGPoint point, id window) { return convert_point(point, window, self); }
CGRect convert_rect_to_window(id self, SEL, CGRect rect, id window) { return convert_rect(rect, self, window); }
CGRect convert_rect_from_window(id self, SEL, CGRect rect, id window) { return convert_rect(rect, window, self); }

}  // namespace

// Can be called again at any time: it does nothing while the controller's present view is in
// place, and otherwise swaps the old view for the new one.
void install_root_view(id window) {
    WindowState& state = window_state(window);
    id controller = state.root_view_controller;
    if (!controller) return;
    // Asked for by message, so that an override or a view made on demand is respected.
    id view = objc::send<id>(controller, "view"_sel);
    // The superview is checked too, so a root view that was moved out of the window is put back at
    // the next call.
    if (view && view == state.installed_root_view && view_state(view).superview == window) return;
    remove_installed_root_view(window);
    if (!view) return;
    // A subview's frame is in the window's own coordinates, hence bounds and not frame: a window
    // at (0, 20, 320, 460) with its bounds origin at zero gives the view (0, 0, 320, 460). The
    // flexible width and height set next make it follow later size changes.
    objc::send(view, "setFrame:"_sel, view_state(window).bounds);
    objc::send(view, "setAutoresizingMask:"_sel, UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    objc::send(window, "addSubview:"_sel, view);
    state.installed_root_view = view;
}

void register_window() {
    Class cls = objc_allocateClassPair(classes().view, "UIWindow", 0);
    // The storage has to be added before objc_registerClassPair, as the runtime accepts no new
    // instance variables on a registered class.
    g_window_storage.add_to(cls);
    objc::add_method(cls, "initWithFrame:"_sel, &init_with_frame);
    objc::add_method(cls, "dealloc"_sel, &dealloc);
    objc::add_method(cls, "windowLevel"_sel, &window_level);
    objc::add_method(cls, "setWindowLevel:"_sel, &set_window_level);
    objc::add_method(cls, "makeKeyAndVisible"_sel, &make_key_and_visible);
    objc::add_method(cls, "makeKeyWindow"_sel, &make_key_window_message);
    objc::add_method(cls, "isKeyWindow"_sel, &is_key_window);
    objc::add_method(cls, "becomeKeyWindow"_sel, &key_hook);
    objc::add_method(cls, "resignKeyWindow"_sel, &key_hook);
    objc::add_method(cls, "rootViewController"_sel, &root_view_controller);
    objc::add_method(cls, "setRootViewController:"_sel, &set_root_view_controller);
    objc::add_method(cls, "setHidden:"_sel, &set_hidden);
    objc::add_method(cls, "nextResponder"_sel, &next_responder);
    objc::add_method(cls, "screen"_sel, &screen);
    objc::add_method(cls, "convertPoint:toWindow:"_sel, &convert_point_to_window);
    objc::add_method(cls, "convertPoint:fromWindow:"_sel, &convert_point_from_window);
    objc::add_method(cls, "convertRect:toWindow:"_sel, &convert_rect_to_window);
    objc::add_method(cls, "convertRect:fromWindow:"_sel, &convert_rect_from_window);
    objc_registerClassPair(cls);
    // The superclass sends above and the is_window test look the class up here.
    classes().window = cls;
}

}  // namespace uikit_impl
