// When the home screen has finished launching, the overlay window is made, given
// the whole screen, made the shared instance and shown, at window level 9999.0.

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIKit.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "overlay/passthrough_window.h"

using namespace objc;
using namespace objc::literals;

namespace overlay {

void (*g_did_finish_launching_previous)(id, SEL, id) = nullptr;

namespace {

constexpr UIWindowLevel overlay_window_level = 9999.0;

id clear_color() { return send<id>(objc_getClass("UIColor"), "clearColor"_sel); }

Ref<> make(const char* class_name) { return adopt(send<id>(send<id>(objc_getClass(class_name), "alloc"_sel), "init"_sel)); }

// On an iPad the overlay gets a root view controller whose view passes touches through.
void add_pass_through_root(id window) {
    Ref<> controller = make("UIViewController");
    send(window, "setRootViewController:"_sel, controller);
    Ref<> root = make("FWPassthroughView");
    send(controller, "setView:"_sel, root);
    send(root, "setBackgroundColor:"_sel, clear_color());
}

}  // namespace

void did_finish_launching(id self, SEL sel, id application) {
    g_did_finish_launching_previous(self, sel, application);
    AutoreleasePool pool;
    Ref<> window = make("FWPassthroughWindow");
    send(window, "setFrame:"_sel, send<CGRect>(send<id>(objc_getClass("UIScreen"), "mainScreen"_sel), "bounds"_sel));
    send(window, "setBackgroundColor:"_sel, clear_color());
    send(window, "setClipsToBounds:"_sel, YES);
    id device = send<id>(objc_getClass("UIDevice"), "currentDevice"_sel);
    if (send<UIUserInterfaceIdiom>(device, "userInterfaceIdiom"_sel) == UIUserInterfaceIdiomPad)
        add_pass_through_root(window);
    send(window, "setWindowLevel:"_sel, overlay_window_level);
    send(objc_getClass("FWPassthroughWindow"), "setSharedInstance:"_sel, window);
    send(window, "makeKeyAndVisible"_sel);
}

}  // namespace overlay
