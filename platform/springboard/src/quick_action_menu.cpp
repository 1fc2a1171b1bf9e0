// An icon's quick-action menu: a window of its own at level 2000 (above the
// switcher, below the overlays that loaded libraries put at 9999), covering the
// screen. Its background closes the menu on a tap; a panel beside the icon lists the
// icon's `applicationShortcutItems` (asked as a message, so a replacement's items
// show too) as one button per item, in order. A tap on a row closes the menu and
// sends SBIconView's activateShortcut:withBundleIdentifier:forIconView: with the
// item, the icon's app and the icon.

#include <algorithm>

#include "UIKit/UIKit.h"
#include "home_screen.h"
#include "model.h"
#include "ui_helpers.h"

namespace springboard_impl {

namespace {

constexpr double window_level = 2000;
constexpr double panel_width = 250;
constexpr double row_height = 44;
constexpr double gap = 8;

struct Menu {
    Ref<> window;      // kept for the process once made; hidden while closed
    Ref<> background;  // the window's content while open
    Ref<> icon;
    Ref<> items;
    std::vector<Ref<>> rows;
};
Menu& menu() {
    static Menu* state = new Menu();
    return *state;
}

CGRect panel_frame(CGRect icon, std::size_t rows, CGSize screen) {
    const double height = row_height * double(rows);
    double x = icon.origin.x + icon.size.width / 2 - panel_width / 2;
    x = std::clamp(x, gap, std::max(gap, screen.width - panel_width - gap));
    double y = icon.origin.y + icon.size.height + gap;
    if (y + height > screen.height - gap) y = std::max(gap, icon.origin.y - gap - height);
    return CGRectMake(x, y, panel_width, height);
}

}  // namespace

void show_quick_action_menu(id icon_view) {
    std::size_t index = 0;
    if (!icon_app_index(icon_view, &index)) return;
    close_quick_action_menu_now();
    Menu& state = menu();
    const CGSize screen = model().screen_size;
    const CGRect bounds = CGRectMake(0, 0, screen.width, screen.height);
    if (!state.window) {
        state.window = adopt(make_view("UIWindow", bounds));
        objc::send(state.window.get(), "setWindowLevel:"_sel, window_level);
    }
    state.icon = icon_view;
    state.items = objc::send<id>(icon_view, "applicationShortcutItems"_sel);
    const unsigned long count = ns::is_array(state.items) ? objc::send<unsigned long>(state.items.get(), "count"_sel) : 0;

    state.background = adopt(make_view("UIView", bounds));
    objc::send(state.background.get(), "setBackgroundColor:"_sel, ui_color(0, 0, 0, 0.25));
    Ref<> tap = adopt(make_recognizer("UITapGestureRecognizer", icon_view, "_quickActionMenuBackgroundTapped:"_sel));
    if (tap) objc::send(state.background.get(), "addGestureRecognizer:"_sel, tap.get());

    Ref<> panel = adopt(make_view("UIView", panel_frame(screen_rect_of(icon_view), count, screen)));
    objc::send(panel.get(), "setBackgroundColor:"_sel, ui_color(0.95, 0.95, 0.97, 1));
    objc::send(objc::send<id>(panel.get(), "layer"_sel), "setCornerRadius:"_sel, 13.0);
    objc::send(panel.get(), "setClipsToBounds:"_sel, YES);
    for (unsigned long i = 0; i < count; ++i) {
        id item = objc::send<id>(state.items.get(), "objectAtIndex:"_sel, i);
        Ref<> row = objc::send<id>(as_id(objc_getClass("UIButton")), "buttonWithType:"_sel, UIButtonTypeSystem);
        objc::send(row.get(), "setFrame:"_sel, CGRectMake(0, row_height * double(i), panel_width, row_height));
        objc::send(row.get(), "setTitle:forState:"_sel, objc::send<id>(item, "localizedTitle"_sel), UIControlStateNormal);
        objc::send(row.get(), "setTag:"_sel, static_cast<long>(i));
        objc::send(row.get(), "addTarget:action:forControlEvents:"_sel, icon_view, "_quickActionRowChosen:"_sel,
                   UIControlEventTouchUpInside);
        objc::send(panel.get(), "addSubview:"_sel, row.get());
        state.rows.push_back(row);
    }
    objc::send(state.background.get(), "addSubview:"_sel, panel.get());
    objc::send(state.window.get(), "addSubview:"_sel, state.background.get());
    objc::send(state.window.get(), "setHidden:"_sel, NO);
}

void choose_quick_action(long row) {
    Menu& state = menu();
    if (!state.icon || row < 0 || static_cast<std::size_t>(row) >= state.rows.size()) return;
    // The menu goes first, as on the device; what the choice needs is held here.
    Ref<> icon = state.icon;
    Ref<> item = objc::send<id>(state.items.get(), "objectAtIndex:"_sel, static_cast<unsigned long>(row));
    std::size_t index = 0;
    icon_app_index(icon, &index);
    Ref<> bundle_identifier = model().apps[index].bundle_identifier;
    close_quick_action_menu_now();
    objc::send(as_id(classes().icon_view), "activateShortcut:withBundleIdentifier:forIconView:"_sel, item.get(),
               bundle_identifier.get(), icon.get());
}

void close_quick_action_menu_now() {
    Menu& state = menu();
    if (!state.icon) return;
    objc::send(state.background.get(), "removeFromSuperview"_sel);
    objc::send(state.window.get(), "setHidden:"_sel, YES);
    state.background = nullptr;
    state.icon = nullptr;
    state.items = nullptr;
    state.rows.clear();
}

bool quick_action_menu_open() { return menu().icon.get() != nil; }
id quick_action_menu_window() { return menu().window.get(); }
id quick_action_menu_icon() { return menu().icon.get(); }
id quick_action_menu_items() { return menu().items.get(); }
const std::vector<Ref<>>& quick_action_menu_rows() { return menu().rows; }

}  // namespace springboard_impl
