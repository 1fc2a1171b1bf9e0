// SBIconView: an app's icon on the home screen. It names its app through
// applicationBundleIdentifier and applicationBundleIdentifierForShortcuts (each can
// be configured to answer nil, or to be absent: the icon then does not respond to
// it, and a send of it is an unrecognised selector), lists the app's own quick-action items, and opens its quick-action menu on a
// long press. The class method activateShortcut:withBundleIdentifier:forIconView:
// performs the system's own items; the device records each one it performs.

#include <string>

#include "UIKit/UIKit.h"
#include "application_objects.h"
#include "home_screen.h"
#include "model.h"
#include "ui_helpers.h"

namespace springboard_impl {

namespace {

constexpr double icon_image_size = 60;

struct IconViewState {
    std::size_t app_index = 0;
    bool has_app = false;
};
objc::IvarBlock<IconViewState> s_storage;

const AppRecord* app_of(id self) {
    const IconViewState& state = s_storage(self);
    return state.has_app ? &model().apps[state.app_index] : nullptr;
}

// An absent getter is absent to a send as well as to respondsToSelector:, as a
// method the class lacks is.
id answer(id self, SEL sel, const AppRecord* app, springboard::IconAnswer how) {
    if (how == springboard::IconAnswer::absent) objc::send_as<void(SEL)>(self, "doesNotRecognizeSelector:"_sel, sel);
    return app && how == springboard::IconAnswer::identifier ? app->bundle_identifier.get() : nil;
}

id application_bundle_identifier(id self, SEL sel) {
    const AppRecord* app = app_of(self);
    return answer(self, sel, app, app ? app->config.application_bundle_identifier : springboard::IconAnswer::nil);
}

id bundle_identifier_for_shortcuts(id self, SEL sel) {
    const AppRecord* app = app_of(self);
    return answer(self, sel, app, app ? app->config.bundle_identifier_for_shortcuts : springboard::IconAnswer::nil);
}

BOOL responds_to_selector(id self, SEL, SEL selector) {
    if (const AppRecord* app = app_of(self)) {
        if (selector == "applicationBundleIdentifier"_sel &&
            app->config.application_bundle_identifier == springboard::IconAnswer::absent)
            return NO;
        if (selector == "applicationBundleIdentifierForShortcuts"_sel &&
            app->config.bundle_identifier_for_shortcuts == springboard::IconAnswer::absent)
            return NO;
    }
    return objc::send_super<BOOL>(classes().icon_view, self, "respondsToSelector:"_sel, selector);
}

// A new immutable list on every call, of new items, as the platform's NSArray: a
// caller that wants to add to it makes a mutable copy.
id application_shortcut_items(id self, SEL) {
    const AppRecord* app = app_of(self);
    if (!app || !app->config.shortcut_titles) return nil;
    std::vector<Ref<>> items;
    const std::vector<std::string>& titles = *app->config.shortcut_titles;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        Ref<> type = ns_string(app->config.bundle_identifier + ".shortcut." + std::to_string(i));
        items.push_back(adopt(make_shortcut_item(ns_string(titles[i]), app->bundle_identifier, type)));
    }
    std::vector<id> objects;
    for (const Ref<>& item : items) objects.push_back(item.get());
    return objc_autorelease(ns::array_of(objects).take());
}

void activate_shortcut(id, SEL, id item, id bundle_identifier, id) {
    if (!item) return;
    model().logs.shortcuts.push({text_of(bundle_identifier), text_of(objc::send<id>(item, "localizedTitle"_sel)),
                                      text_of(objc::send<id>(item, "type"_sel))});
}

void handle_long_press(id self, SEL, id recognizer) {
    if (objc::send<long>(recognizer, "state"_sel) == UIGestureRecognizerStateBegan) show_quick_action_menu(self);
}

void quick_action_row_chosen(id, SEL, id row) { choose_quick_action(objc::send<long>(row, "tag"_sel)); }

void quick_action_background_tapped(id, SEL, id recognizer) {
    if (objc::send<long>(recognizer, "state"_sel) == UIGestureRecognizerStateRecognized) close_quick_action_menu_now();
}

}  // namespace

id make_icon_view(std::size_t app_index, CGRect frame) {
    id icon = make_view(classes().icon_view, frame);
    if (!icon) return nil;
    s_storage(icon).app_index = app_index;
    s_storage(icon).has_app = true;
    const AppRecord& app = model().apps[app_index];

    const double width = frame.size.width;
    Ref<> image = adopt(make_view("UIView", CGRectMake((width - icon_image_size) / 2, 0, icon_image_size, icon_image_size)));
    objc::send(image.get(), "setBackgroundColor:"_sel, app_ui_color(app.config.bundle_identifier));
    objc::send(objc::send<id>(image.get(), "layer"_sel), "setCornerRadius:"_sel, 13.0);
    objc::send(icon, "addSubview:"_sel, image.get());
    Ref<> label = adopt(make_label(CGRectMake(0, icon_image_size + 4, width, 16), app.display_name, 12));
    objc::send(icon, "addSubview:"_sel, label.get());

    Ref<> press = adopt(make_recognizer("UILongPressGestureRecognizer", icon, "_handleLongPress:"_sel));
    if (press) objc::send(icon, "addGestureRecognizer:"_sel, press.get());
    return icon;
}

bool icon_app_index(id icon_view, std::size_t* index) {
    if (!is_kind(icon_view, classes().icon_view) || !s_storage(icon_view).has_app) return false;
    *index = s_storage(icon_view).app_index;
    return true;
}

void register_icon_view(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("UIView"), "SBIconView");
    if (!cls) return;
    s_storage.add_to(cls);
    objc::add_method(cls, "applicationBundleIdentifier"_sel, &application_bundle_identifier, "@@:");
    objc::add_method(cls, "applicationBundleIdentifierForShortcuts"_sel, &bundle_identifier_for_shortcuts, "@@:");
    objc::add_method(cls, "respondsToSelector:"_sel, &responds_to_selector, "B@::");
    objc::add_method(cls, "applicationShortcutItems"_sel, &application_shortcut_items, "@@:");
    objc::add_class_method(cls, "activateShortcut:withBundleIdentifier:forIconView:"_sel, &activate_shortcut, "v@:@@@");
    objc::add_method(cls, "_handleLongPress:"_sel, &handle_long_press, "v@:@");
    objc::add_method(cls, "_quickActionRowChosen:"_sel, &quick_action_row_chosen, "v@:@");
    objc::add_method(cls, "_quickActionMenuBackgroundTapped:"_sel, &quick_action_background_tapped, "v@:@");
    end_class(cls);
    classes().icon_view = cls;
}

}  // namespace springboard_impl
