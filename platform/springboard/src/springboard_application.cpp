// SpringBoard: the home screen's application object, a UIApplication subclass. Its
// own applicationDidFinishLaunching: shows the home-screen window.

#include "home_screen.h"
#include "springboard_private.h"

namespace springboard_impl {

namespace {

void application_did_finish_launching(id, SEL, id) { show_home_screen(); }

}  // namespace

void register_springboard(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("UIApplication"), "SpringBoard");
    if (!cls) return;
    objc::add_method(cls, "applicationDidFinishLaunching:"_sel, &application_did_finish_launching, "v@:@");
    end_class(cls);
    classes().springboard = cls;
}

}  // namespace springboard_impl
