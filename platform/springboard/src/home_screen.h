#pragma once

// The home screen's views: its window with one icon per app, the icons' quick-action
// menu and the app switcher. Main thread only.

#include <cstddef>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"

#include "objc/ref.h"
#include "springboard_private.h"

namespace springboard_impl {

// Shows the home-screen window: a wallpaper and a grid of SBIconViews, one per app
// in the configured order, each with its name. Once per process; later calls do
// nothing.
void show_home_screen();
id home_window();
// The icon views in app order; empty before the home screen is shown.
const std::vector<Ref<>>& icon_views();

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

// SBAppSwitcherPageView's content view and its layout.
void set_card_layout(id card, id app_layout);

}  // namespace springboard_impl
