// The home-screen window: level 0, the wallpaper as its background, the status bar,
// the dock (and in safe mode the hooking platform's banner), and one icon per app in
// a grid of rows, in the configured order (4 columns on a phone, 6 on a pad). The
// icons come last, so that where many rows reach the dock the icons stay above it
// and take the touches.

#include "home_screen.h"

#include "UIKit/UIKit.h"
#include "model.h"
#include "ui_helpers.h"

namespace springboard_impl {

namespace {

constexpr double icon_width = 76;
constexpr double icon_height = 84;
constexpr double grid_top = 70;
constexpr double row_step = 104;
constexpr double side_margin = 20;

struct HomeScreen {
    Ref<> window;
    std::vector<Ref<>> icons;
};
HomeScreen& home() {
    static HomeScreen* state = new HomeScreen();
    return *state;
}

CGRect icon_frame(std::size_t index, CGSize screen, long idiom) {
    const std::size_t columns = springboard::traits_of(idiom).icon_columns;
    const std::size_t column = index % columns;
    const std::size_t row = index / columns;
    const double step = (screen.width - 2 * side_margin - icon_width) / double(columns - 1);
    return CGRectMake(side_margin + step * double(column), grid_top + row_step * double(row), icon_width, icon_height);
}

}  // namespace

void show_home_screen() {
    HomeScreen& state = home();
    if (state.window) return;
    const Model& m = model();
    const CGRect bounds = CGRectMake(0, 0, m.screen_size.width, m.screen_size.height);
    state.window = adopt(make_view("UIWindow", bounds));
    id window = state.window.get();
    objc::send(window, "setWindowLevel:"_sel, 0.0);
    objc::send(window, "setBackgroundColor:"_sel, ui_color(0.11, 0.17, 0.30, 1));
    add_status_bar(window, m.screen_size, m.config.idiom);
    add_dock(window, m.screen_size, m.config.idiom);
    if (m.config.safe_mode) add_safe_mode_banner(window, m.screen_size, m.config.idiom);
    if (classes().icon_view) {
        for (std::size_t i = 0; i < m.apps.size(); ++i) {
            Ref<> icon = adopt(make_icon_view(i, icon_frame(i, m.screen_size, m.config.idiom)));
            objc::send(window, "addSubview:"_sel, icon.get());
            state.icons.push_back(icon);
        }
    }
    objc::send(window, "makeKeyAndVisible"_sel);
}

id home_window() { return home().window.get(); }
const std::vector<Ref<>>& icon_views() { return home().icons; }

}  // namespace springboard_impl
