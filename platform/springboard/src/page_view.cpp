// SBAppSwitcherPageView: a card of the app switcher. Every card is made through
// initWithFrame:, which gives it its content view (`view`) filling the card; the
// switcher then sets the content view's app layout and notes the card's app, whose
// picture the card shows.

#include "UIKit/UIKit.h"
#include "home_screen.h"
#include "ui_helpers.h"

namespace springboard_impl {

namespace {

struct PageViewState {
    Ref<> content_view;
    std::size_t app_index = 0;
    bool has_app = false;
};
objc::IvarBlock<PageViewState> s_storage;

id init_with_frame(id self, SEL, CGRect frame) {
    self = objc::send_super<id>(classes().page_view, self, "initWithFrame:"_sel, frame);
    if (!self || !classes().page_content_view) return self;
    const CGRect bounds = objc::send<CGRect>(self, "bounds"_sel);
    Ref<> content = adopt(make_view(classes().page_content_view, bounds));
    objc::send(content.get(), "setAutoresizingMask:"_sel, UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    objc::send(self, "addSubview:"_sel, content.get());
    s_storage(self).content_view = content;
    return self;
}

id view(id self, SEL) { return s_storage(self).content_view.get(); }

}  // namespace

void set_card_layout(id card, id app_layout) {
    if (!is_kind(card, classes().page_view)) return;
    objc::send(s_storage(card).content_view.get(), "setAppLayout:"_sel, app_layout);
}

void set_card_app(id card, std::size_t app_index) {
    if (!is_kind(card, classes().page_view)) return;
    s_storage(card).app_index = app_index;
    s_storage(card).has_app = true;
}

bool card_app_index(id card, std::size_t* index) {
    if (!is_kind(card, classes().page_view) || !s_storage(card).has_app) return false;
    *index = s_storage(card).app_index;
    return true;
}

void register_page_view(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("UIView"), "SBAppSwitcherPageView");
    if (!cls) return;
    s_storage.add_to(cls);
    objc::add_method(cls, "initWithFrame:"_sel, &init_with_frame);
    objc::add_method(cls, "view"_sel, &view, "@@:");
    end_class(cls);
    classes().page_view = cls;
}

}  // namespace springboard_impl
