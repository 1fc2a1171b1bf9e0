// SBAppSwitcherPageContentView: the content of a switcher card, answering the app
// layout the card stands for.

#include "home_screen.h"
#include "springboard_private.h"

namespace springboard_impl {

namespace {

struct ContentViewState {
    Ref<> app_layout;
};
objc::IvarBlock<ContentViewState> s_storage;

id app_layout(id self, SEL) { return s_storage(self).app_layout.get(); }
void set_app_layout(id self, SEL, id layout) { s_storage(self).app_layout = layout; }

}  // namespace

void register_page_content_view(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("UIView"), "SBAppSwitcherPageContentView");
    if (!cls) return;
    s_storage.add_to(cls);
    objc::add_method(cls, "appLayout"_sel, &app_layout, "@@:");
    objc::add_method(cls, "setAppLayout:"_sel, &set_app_layout, "v@:@");
    end_class(cls);
    classes().page_content_view = cls;
}

}  // namespace springboard_impl
