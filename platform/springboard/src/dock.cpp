// The home screen's dock: a translucent platter along the bottom of its window with
// four icons of the device's own apps (no label, as in a dock), each in its app's
// colour. They are plain views: they take touches like a device's dock and do
// nothing with them, since the device's own apps are not installed apps with
// scenes. The platter spans the screen on a phone and sits centred on a pad.

#include "UIKit/UIKit.h"
#include "home_screen.h"
#include "springboard/models.h"
#include "ui_helpers.h"

namespace springboard_impl {

namespace {

constexpr DockApp dock_apps[] = {
    {"Phone", "device.phone"},
    {"Mail", "device.mail"},
    {"Browser", "device.browser"},
    {"Calendar", "device.calendar"},
};

constexpr double icon_size = 60;
constexpr double icon_radius = 13;
constexpr double phone_inset = 12;
constexpr double phone_height = 92;
constexpr double phone_radius = 30;
constexpr double pad_gap = 20;
constexpr double pad_inset = 16;
constexpr double pad_height = 88;
constexpr double pad_radius = 28;
constexpr double platter_alpha = 0.22;

struct Dock {
    Ref<> platter;
    std::vector<Ref<>> icons;
};
Dock& dock() {
    static Dock* state = new Dock();
    return *state;
}

CGRect platter_frame(CGSize screen, long idiom) {
    if (!springboard::traits_of(idiom).dock_spans_screen) {
        const double width = std::min(screen.width, 4 * icon_size + 5 * pad_gap);
        return CGRectMake((screen.width - width) / 2, screen.height - pad_inset - pad_height, width, pad_height);
    }
    return CGRectMake(phone_inset, screen.height - phone_inset - phone_height, std::max(0.0, screen.width - 2 * phone_inset),
                      phone_height);
}

}  // namespace

void add_dock(id window, CGSize screen, long idiom) {
    Dock& state = dock();
    if (state.platter) return;
    const CGRect frame = platter_frame(screen, idiom);
    state.platter = adopt(make_view("UIView", frame));
    id platter = state.platter.get();
    objc::send(platter, "setBackgroundColor:"_sel, ui_color(1, 1, 1, platter_alpha));
    objc::send(objc::send<id>(platter, "layer"_sel), "setCornerRadius:"_sel,
               springboard::traits_of(idiom).dock_spans_screen ? phone_radius : pad_radius);
    const std::size_t count = std::size(dock_apps);
    // Equal gaps at both ends and between the icons.
    const double gap = std::max(0.0, (frame.size.width - double(count) * icon_size) / double(count + 1));
    for (std::size_t i = 0; i < count; ++i) {
        const CGRect icon_frame = CGRectMake(gap + double(i) * (icon_size + gap), (frame.size.height - icon_size) / 2,
                                             icon_size, icon_size);
        Ref<> icon = adopt(make_view("UIView", icon_frame));
        objc::send(icon.get(), "setBackgroundColor:"_sel, app_ui_color(dock_apps[i].identifier));
        objc::send(objc::send<id>(icon.get(), "layer"_sel), "setCornerRadius:"_sel, icon_radius);
        objc::send(platter, "addSubview:"_sel, icon.get());
        state.icons.push_back(icon);
    }
    objc::send(window, "addSubview:"_sel, platter);
}

std::span<const DockApp> dock_app_list() { return dock_apps; }
id dock_view() { return dock().platter.get(); }
const std::vector<Ref<>>& dock_icon_views() { return dock().icons; }

}  // namespace springboard_impl
