// The app switcher: a window at level 1000 (above the home screen, below the
// overlays that loaded libraries put at 9999) whose root view controller is the
// switcher controller. It shows one card per app that has run since boot, running or
// not, most recently launched first, in a grid that fits the screen. Cards are made
// with `initWithFrame:` sent to SBAppSwitcherPageView, so a replacement of that
// initialiser runs for every card, and nothing of the switcher's own lies above a
// card or takes its touches. Closing takes the cards out of the view tree; they are
// freed once nothing else holds them.

#include <algorithm>

#include "UIKit/UIKit.h"
#include "dispatch/dispatch.h"
#include "UIKit/uikit_control.h"
#include "application_objects.h"
#include "home_screen.h"
#include "model.h"
#include "scene_objects.h"
#include "ui_helpers.h"

namespace springboard_impl {

namespace {

constexpr double window_level = 1000;
constexpr double margin = 16;
constexpr double top = 56;

struct Switcher {
    Ref<> window;  // kept for the process once made; hidden while closed
    bool open = false;
    std::vector<Card> cards;
    WeakRef<objc_object> previous_key_window;
};
Switcher& switcher() {
    static Switcher* state = new Switcher();
    return *state;
}

// Recent apps, most recently launched first.
std::vector<std::size_t> recent_apps() {
    std::vector<std::size_t> recent;
    const std::vector<AppRecord>& apps = model().apps;
    for (std::size_t i = 0; i < apps.size(); ++i)
        if (apps[i].has_run) recent.push_back(i);
    std::sort(recent.begin(), recent.end(),
              [&apps](std::size_t a, std::size_t b) { return apps[a].last_launch > apps[b].last_launch; });
    return recent;
}

// As many columns as it takes for every card to fit, from 2 on a phone and 3 on a
// pad; cards keep the screen's aspect ratio.
std::vector<CGRect> card_frames(std::size_t count, CGSize screen, long idiom) {
    std::vector<CGRect> frames;
    if (count == 0) return frames;
    std::size_t columns = springboard::traits_of(idiom).switcher_columns;
    double width = 0, height = 0;
    for (;; ++columns) {
        width = (screen.width - margin * double(columns + 1)) / double(columns);
        height = width * screen.height / screen.width;
        const std::size_t rows = (count + columns - 1) / columns;
        if (top + double(rows) * (height + margin) <= screen.height || columns >= count) break;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double x = margin + double(i % columns) * (width + margin);
        const double y = top + double(i / columns) * (height + margin);
        frames.push_back(CGRectMake(x, y, width, height));
    }
    return frames;
}

// The scene the card stands for: the app's default scene when the table has it,
// else its first scene, else the identifier its next scene will have.
Ref<> card_scene_identifier(const AppRecord& app) {
    const std::string fallback = springboard::default_scene_identifier(app.config.bundle_identifier);
    if (find_scene(fallback)) return ns_string(fallback);
    for (const Ref<>& scene : model().scenes)
        if (scene_state(scene).bundle_identifier == app.config.bundle_identifier) return scene_state(scene).identifier;
    return ns_string(fallback);
}

id make_card(std::size_t app_index, CGRect frame) {
    const AppRecord& app = model().apps[app_index];
    id card = make_view(classes().page_view, frame);
    if (!card) return nil;
    Ref<> item = adopt(make_display_item(app.bundle_identifier, card_scene_identifier(app)));
    Ref<> layout = adopt(make_app_layout(item));
    set_card_layout(card, layout);
    set_card_app(card, app_index);
    objc::send(card, "setBackgroundColor:"_sel, app_ui_color(app.config.bundle_identifier));
    objc::send(objc::send<id>(card, "layer"_sel), "setCornerRadius:"_sel, 12.0);
    Ref<> label = adopt(make_label(CGRectMake(0, -22, frame.size.width, 18), app.display_name, 13));
    objc::send(card, "addSubview:"_sel, label.get());
    return card;
}

}  // namespace

bool open_app_switcher() {
    Switcher& state = switcher();
    if (state.open || !classes().page_view) return false;
    const Model& m = model();
    const CGRect bounds = CGRectMake(0, 0, m.screen_size.width, m.screen_size.height);
    if (!state.window) {
        state.window = adopt(make_view("UIWindow", bounds));
        objc::send(state.window.get(), "setWindowLevel:"_sel, window_level);
        objc::send(state.window.get(), "setBackgroundColor:"_sel, ui_color(0.05, 0.05, 0.08, 0.92));
        id controller = objc::send<id>(as_id(classes().main_switcher_controller), "sharedInstance"_sel);
        if (controller) objc::send(state.window.get(), "setRootViewController:"_sel, controller);
    }
    state.previous_key_window = uikit_control::key_window();
    // Opened again while a dismissal still fades it out: the take-down after the fade
    // leaves an open switcher alone, so the window must be opaque again here.
    objc::send(state.window.get(), "setAlpha:"_sel, 1.0);
    objc::send(state.window.get(), "makeKeyAndVisible"_sel);
    state.open = true;

    id controller = objc::send<id>(state.window.get(), "rootViewController"_sel);
    id container = controller ? objc::send<id>(controller, "view"_sel) : state.window.get();
    const std::vector<std::size_t> recent = recent_apps();
    const std::vector<CGRect> frames = card_frames(recent.size(), m.screen_size, m.config.idiom);
    for (std::size_t i = 0; i < recent.size(); ++i) {
        Ref<> card = adopt(make_card(recent[i], frames[i]));
        if (!card) continue;
        objc::send(container, "addSubview:"_sel, card.get());
        state.cards.push_back({card, recent[i]});
    }
    return true;
}

namespace {

constexpr std::int64_t dismiss_animation_ns = 350'000'000;

// Takes the cards of a closed switcher down; the window hides unless the switcher
// was opened again meanwhile.
void take_down(const std::vector<Card>& cards) {
    Switcher& state = switcher();
    for (const Card& card : cards) objc::send(card.view.get(), "removeFromSuperview"_sel);
    if (state.open) return;
    objc::send(state.window.get(), "setHidden:"_sel, YES);
    objc::send(state.window.get(), "setAlpha:"_sel, 1.0);
    if (id previous = state.previous_key_window.get()) objc::send(previous, "makeKeyWindow"_sel);
}

}  // namespace

void close_app_switcher(SwitcherClose how) {
    Switcher& state = switcher();
    if (!state.open) return;
    state.open = false;
    // Taken out of the list first: removing a card may run code that looks at it.
    std::vector<Card> cards = std::move(state.cards);
    state.cards.clear();
    if (how == SwitcherClose::at_once) {
        take_down(cards);
        return;
    }
    Ref<> window = state.window;
    Block<void()> fade = [window] { objc::send(window.get(), "setAlpha:"_sel, 0.0); };
    objc::send(as_id(objc_getClass("UIView")), "animateWithDuration:animations:"_sel, double(dismiss_animation_ns) / 1e9, fade);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, dismiss_animation_ns), dispatch_get_main_queue(),
                   [cards] { take_down(cards); });
}

bool app_switcher_open() { return switcher().open; }
id app_switcher_window() { return switcher().window.get(); }
const std::vector<Card>& app_switcher_cards() { return switcher().cards; }

}  // namespace springboard_impl
