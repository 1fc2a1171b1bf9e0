// SBMainSwitcherViewController: the home screen's one switcher controller. From 13.0
// it dismisses the switcher non-interactively to an app layout; the device records
// each call (the layout, both flags and whether the switcher was open) and closes the
// switcher; an animated dismissal keeps the cards on screen while they animate away.

#include "home_screen.h"
#include "model.h"
#include "springboard_private.h"

namespace springboard_impl {

namespace {

id shared_instance(id, SEL) {
    Model& m = model();
    if (!m.switcher_controller) m.switcher_controller = adopt(make_owned(classes().main_switcher_controller));
    return m.switcher_controller.get();
}

BOOL is_main_switcher_visible(id, SEL) { return app_switcher_open(); }

void dismiss_noninteractively(id, SEL, id app_layout, BOOL dismiss_floating_switcher, BOOL animated) {
    springboard::DismissCall call;
    call.to_home_screen_layout = app_layout && app_layout == model().home_screen_layout.get();
    if (!call.to_home_screen_layout && is_kind(app_layout, classes().app_layout)) {
        // The layout's own map, read without the getter that newer systems lack.
        Ivar ivar = class_getInstanceVariable(classes().app_layout, "_rolesToLayoutItemsMap");
        id map = object_getIvar(app_layout, ivar);
        id first = objc::send<id>(objc::send<id>(map, "allValues"_sel), "firstObject"_sel);
        call.layout_bundle_identifier = text_of(objc::send<id>(first, "bundleIdentifier"_sel));
    }
    call.dismiss_floating_switcher = dismiss_floating_switcher;
    call.animated = animated;
    call.switcher_was_visible = app_switcher_open();
    model().logs.dismissals.push(call);
    close_app_switcher(animated ? SwitcherClose::animated : SwitcherClose::at_once);
}

}  // namespace

void register_main_switcher_controller(const VersionTraits& traits) {
    Class cls = begin_class(objc_getClass("UIViewController"), "SBMainSwitcherViewController");
    if (!cls) return;
    objc::add_class_method(cls, "sharedInstance"_sel, &shared_instance, "@@:");
    objc::add_method(cls, "isMainSwitcherVisible"_sel, &is_main_switcher_visible, "B@:");
    if (traits.has(Difference::switcher_noninteractive_dismissal))
        objc::add_method(cls, "_dismissSwitcherNoninteractivelyToAppLayout:dismissFloatingSwitcher:animated:"_sel,
                         &dismiss_noninteractively, "v@:@BB");
    end_class(cls);
    classes().main_switcher_controller = cls;
}

}  // namespace springboard_impl
