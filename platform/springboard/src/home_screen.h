#pragma once

// The home screen's views: its window with the status bar, the dock and one icon
// per app, the icons' quick-action menu and the app switcher. Main thread only.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"

#include "objc/ref.h"
#include "springboard_private.h"

namespace springboard_impl {

// Shows the home-screen window: a wallpaper, the status bar, the dock and a grid of
// SBIconViews, one per app in the configured order, each with its name. Once per
// process; later calls do nothing.
void show_home_screen();
id home_window();
// The icon views in app order; empty before the home screen is shown.
const std::vector<Ref<>>& icon_views();

// The status bar across the top of `window` (status_bar.cpp), its time label kept
// at the clock's time of day: 9:41 when the clock starts, one minute on for every
// minute of the clock.
void add_status_bar(id window, CGSize screen, long idiom);
std::string status_bar_time(std::uint64_t clock_ns);
id status_bar_view();
id status_bar_time_label();

// The hooking platform's safe-mode banner under the status bar (safe_mode_banner.cpp),
// shown when the device booted in safe mode; it takes no touches.
void add_safe_mode_banner(id window, CGSize screen, long idiom);
id safe_mode_banner_view();

// The dock along the bottom of `window` (dock.cpp): four icons of the device's own
// apps, which take touches and do nothing.
struct DockApp {
    const char* name;
    const char* identifier;  // picks the icon's colour, as a bundle identifier would
};
void add_dock(id window, CGSize screen, long idiom);
std::span<const DockApp> dock_app_list();
id dock_view();
const std::vector<Ref<>>& dock_icon_views();

// SBIconView's storage: which app an icon stands for.
id make_icon_view(std::size_t app_index, CGRect frame);
// The model index of the icon's app, or nothing for another view.
bool icon_app_index(id icon_view, std::size_t* index);

// The quick-action menu of one icon, in a window of its own above the switcher.
void show_quick_action_menu(id icon_view);
void choose_quick_action(long row);
void close_quick_action_menu_now();
bool quick_action_menu_open();
id quick_action_menu_window();
id quick_action_menu_icon();
// The items the open menu lists and its row views, in order.
id quick_action_menu_items();
const std::vector<Ref<>>& quick_action_menu_rows();

// The app switcher.
bool open_app_switcher();
// Closes the switcher. Animated, the cards stay on screen (and keep their touches)
// while they animate away, and leave the view tree when the animation ends, as on
// a device; otherwise they leave at once.
enum class SwitcherClose { at_once, animated };
void close_app_switcher(SwitcherClose how = SwitcherClose::at_once);
bool app_switcher_open();
id app_switcher_window();
struct Card {
    Ref<> view;  // SBAppSwitcherPageView
    std::size_t app_index;
};
const std::vector<Card>& app_switcher_cards();

// SBAppSwitcherPageView's content view and its layout, and the app whose picture
// the card shows.
void set_card_layout(id card, id app_layout);
void set_card_app(id card, std::size_t app_index);
bool card_app_index(id card, std::size_t* index);

}  // namespace springboard_impl
