// UIViewController: owns one view, loaded on first use.

#include "UIKit/UIViewController.h"

#include "device_state.h"
#include "view_controller_state.h"
#include "view_state.h"
#include "window_state.h"

namespace uikit_impl {

// Ties a controller to its view and builds that view on the first request. Asking for the view
// sends loadView, which by default makes one of the screen's size and hands it to setView:, and
// then sends viewDidLoad. Both sides of the tie are kept in step by one helper, which is also used
// at teardown.
objc::IvarBlock<ControllerState> g_controller_storage;

namespace {

void attach(id controller, id view) {
    ControllerState& state = g_controller_storage(controller);
    // The old view is released from this controller only if it still names it; another controller
    // may have taken it over since.
    if (state.view && view_state(state.view).view_controller == controller) view_state(state.view).view_controller = nullptr;
    state.view = view;
    if (view && is_view(view)) view_state(view).view_controller = controller;
}

id view(id self, SEL) {
    if (!g_controller_storage(self).view) {
        objc::send(self, "loadView"_sel);
        // Read again because loadView is what stores the view. If it stored none, viewDidLoad is
        // not sent and the next request tries again.
        if (g_controller_storage(self).view) objc::send(self, "viewDidLoad"_sel);
    }
    return g_controller_storage(self).view;
}

// A root controller whose view the window has placed has the new view placed instead.
void set_view(id self, SEL, id view) {
    attach(self, view);
    id window = g_controller_storage(self).window;
    if (window && window_state(window).installed_root_view) install_root_view(window);
}
// Looks at the storage directly, since asking for the view would load it.
BOOL is_view_loaded(id self, SEL) { return g_controller_storage(self).view.get() != nil; }

void load_view(id self, SEL) {
    const CGSize size = device_settings().screen_size;
    id view = objc::send<id>(objc::send<id>(reinterpret_cast<id>(classes().view), "alloc"_sel), "initWithFrame:"_sel,
                             CGRectMake(0, 0, size.width, size.height));
    objc::send(self, "setView:"_sel, view);
    // Gives up the reference from alloc; the controller's storage holds the view from here on.
    objc_release(view);
}

void view_did_load(id, SEL) {}

// Touches the view passes on go to its superview, as on the platform.
id next_responder(id self, SEL) {
    // Read from the storage, so passing a touch on does not cause a view to load.
    id view = g_controller_storage(self).view;
    return view && is_view(view) ? view_state(view).superview : nil;
}

void dealloc(id self, SEL) {
    // Clears the view's plain pointer to this controller, as the view may live on after it.
    attach(self, nil);
    objc::send_super(classes().view_controller, self, "dealloc"_sel);
}

}  // namespace

void register_view_controller() {
    Class cls = objc_allocateClassPair(classes().responder, "UIViewController", 0);
    g_controller_storage.add_to(cls);
    objc::add_method(cls, "view"_sel, &view);
    objc::add_method(cls, "setView:"_sel, &set_view);
    objc::add_method(cls, "isViewLoaded"_sel, &is_view_loaded);
    objc::add_method(cls, "loadView"_sel, &load_view);
    objc::add_method(cls, "viewDidLoad"_sel, &view_did_load);
    objc::add_method(cls, "dealloc"_sel, &dealloc);
    objc::add_method(cls, "nextResponder"_sel, &next_responder);
    objc_registerClassPair(cls);
    classes().view_controller = cls;
}

}  // namespace uikit_impl
