/*
 * Turns a named part of the screen into one touch point, or into a sentence saying why a touch
 * would not reach it. Each lookup finds a view, by asking a window for a named object or by
 * searching the home screen's lists, takes the centre of its bounds or screen rectangle, and
 * checks that point by hit testing before giving it out. A title bar is first searched for a free
 * spot. Nothing is cached, so a point holds only for the layout at the moment of the call.
 */
#include "runner/targets.h"

#include "UIKit/uikit_control.h"
#include "json/json_writer.h"
#include "runner/hit_words.h"
#include "springboard/device_readout.h"
#include "state/inspector.h"

namespace sim::runner {
namespace {

// Leaves `point` empty, which is how a caller tells this result from a usable one.
Target failure(std::string error) {
    Target target;
    target.error = std::move(error);
    return target;
}

Target at(CGPoint point) {
    Target target;
    target.point = point;
    return target;
}

// The point when a touch there reaches the view, else why not, the view named.
Target reaching(UIView* view, CGPoint point) {
    if (auto problem = reach_problem(view, point)) return failure(view_words(view) + " " + *problem);
    return at(point);
}

// These names are looked up on the window and also appear in button_point's error, so they must
// match what the window calls its buttons.
const char* part_selector(scenario::WindowPart part) {
    switch (part) {
    case scenario::WindowPart::close: return "closeButton";
    case scenario::WindowPart::min: return "minButton";
    case scenario::WindowPart::max: return "maxButton";
    }
    // Answers for a value that matches no case. Without a default, a compiler can warn about a
    // part that has no case.
    return "closeButton";
}

// An empty list gives "none", so a message ends in "(cards: none)" rather than in nothing.
std::string list_of(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

CGPoint centre_of(const CGRect& r) { return CGPoint{CGRectGetMidX(r), CGRectGetMidY(r)}; }

}  // namespace

// The midpoint is taken in the view's own coordinates, where the bounds origin need not be zero,
// and converted afterwards.
CGPoint screen_centre(UIView* view) {
    return uikit_control::convert_to_screen(view, centre_of(uikit_control::view_info(view).bounds));
}

// Writes `error` only when it returns nil, and `error` must not be null then. With two windows
// open, n = 2 gives "there is no floating window 2 (2 open, 0 to 1)".
UIView* floating_window(long n, std::string* error) {
    std::vector<UIView*> windows = inspect::floating_windows();
    if (n >= 0 && static_cast<std::size_t>(n) < windows.size()) return windows[static_cast<std::size_t>(n)];
    // A missing overlay is told apart from an overlay with too few windows, since the remedy
    // differs.
    if (!inspect::overlay_window())
        *error = "there is no overlay window (the product is not loaded, or the home screen has not launched)";
    else
        *error = "there is no floating window " + std::to_string(n) + " (" +
                 (windows.empty() ? std::string("none is open") : std::to_string(windows.size()) + " open, 0 to " +
                                                                     std::to_string(windows.size() - 1)) +
                 ")";
    return nullptr;
}

std::string window_label(long n, UIView* window) {
    id label = inspect::object(window, "titleLabel");
    auto text = uikit_control::view_info(static_cast<UIView*>(label)).text;
    std::string name = "window " + std::to_string(n);
    // Quoting escapes any quotation marks inside the title. Without text the label is just "window
    // 0".
    if (text && !text->empty()) name += " " + json::quote(*text);
    return name;
}

Target button_point(UIView* window, scenario::WindowPart part) {
    auto* button = static_cast<UIView*>(inspect::object(window, part_selector(part)));
    if (!button) return failure(std::string("the window has no ") + part_selector(part));
    return reaching(button, screen_centre(button));
}

namespace {

// A point of the bar where the bar itself takes the touch: its centre when free,
// else the nearest free point along its middle line.
std::optional<CGPoint> free_title_bar_point(UIView* bar) {
    const CGRect b = uikit_control::view_info(bar).bounds;
    const double y = b.origin.y + b.size.height / 2;
    // Outwards from the middle in twentieths of the width.
    for (int k = 0; k <= 10; ++k) {
        for (int sign : {1, -1}) {
            // Both signs give the same point at k = 0, so the second is skipped.
            if (k == 0 && sign == -1) continue;
            double x = b.origin.x + b.size.width * (0.5 + sign * k * 0.05);
            CGPoint screen = uikit_control::convert_to_screen(bar, CGPoint{x, y});
            // Only the bar itself counts: over a button inside it, hit testing answers the button,
            // and the search moves on.
            if (uikit_control::touch_target(screen) == bar) return screen;
        }
    }
    return std::nullopt;
}

// Fills `failed` only when it returns nil; the callers then return that target unchanged.
UIView* title_bar_of(UIView* window, Target* failed) {
    auto* bar = static_cast<UIView*>(inspect::object(window, "titleBar"));
    if (!bar) *failed = failure("the window has no titleBar");
    return bar;
}

}  // namespace

Target title_tap_point(UIView* window) {
    Target target;
    UIView* bar = title_bar_of(window, &target);
    if (!bar) return target;
    if (auto point = free_title_bar_point(bar)) return at(*point);
    // Say why at the centre, where a part of the bar itself (a button) covers it too:
    // a tap there would press the button.
    const CGPoint centre = screen_centre(bar);
    std::string problem = reach_problem(bar, centre).value_or("is covered by " + hit_words(centre));
    return failure(view_words(bar) + " " + problem);
}

// Differs from title_tap_point only when no spot is free: the centre then goes through reaching(),
// which decides whether a touch there still counts for the bar.
Target title_drag_point(UIView* window) {
    Target target;
    UIView* bar = title_bar_of(window, &target);
    if (!bar) return target;
    if (auto point = free_title_bar_point(bar)) return at(*point);
    // The bar's pan sees a touch that begins on any of its parts (a minimised tab is
    // all minimise button).
    return reaching(bar, screen_centre(bar));
}

// Tries the centre alone, so a handle covered there fails even if its edge is free.
Target stretch_point(UIView* window) {
    auto* handle = static_cast<UIView*>(inspect::object(window, "sizeChanger"));
    if (!handle) return failure("the window has no sizeChanger");
    return reaching(handle, screen_centre(handle));
}

Target card_point(const std::string& bundle_identifier) {
    // Checked first, so that a closed switcher is not reported as a missing card.
    if (!springboard::switcher_visible()) return failure("the app switcher is not open (open it with `switcher`)");
    std::vector<std::string> names;
    for (const auto& card : springboard::switcher_cards()) {
        // The rectangle is already in screen points and needs no conversion. The first card with
        // this identifier decides; a covered one is not passed over for a later one.
        if (card.bundle_identifier == bundle_identifier) return reaching(card.card, centre_of(card.screen_rect));
        names.push_back(card.bundle_identifier);
    }
    return failure("the switcher has no card for " + bundle_identifier + " (cards: " + list_of(names) + ")");
}

Target icon_point(const std::string& bundle_identifier) {
    std::vector<std::string> names;
    for (const auto& icon : springboard::icons()) {
        if (icon.bundle_identifier == bundle_identifier) return reaching(icon.icon, centre_of(icon.screen_rect));
        // Gathered on the way, so the list is complete by the time the loop ends without a match.
        names.push_back(icon.bundle_identifier);
    }
    return failure("the home screen has no icon for " + bundle_identifier + " (icons: " + list_of(names) + ")");
}

Target menu_row_point(const std::string& title) {
    std::vector<std::string> titles;
    for (const auto& row : springboard::quick_action_rows()) {
        // The title must match exactly, and the first such row decides.
        if (row.title == title) {
            const CGRect& r = row.screen_rect;
            const CGPoint centre{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
            // Rows are drawn by the menu's window, not views of their own: the touch
            // must land in that window.
            UIView* hit = uikit_control::touch_target(centre);
            UIWindow* menu = springboard::quick_action_window();
            bool in_menu = false;
            // Climbs from the view that was hit towards its window. A touch that hits nothing, or
            // a menu window that is null, leaves in_menu false, because v is never null inside the
            // loop.
            for (UIView* v = hit; v && !in_menu; v = uikit_control::view_info(v).superview) in_menu = v == menu;
            if (!in_menu) return failure("the menu entry " + json::quote(title) + " is covered by " + hit_words(centre));
            return at(centre);
        }
        titles.push_back(json::quote(row.title));
    }
    return failure("the quick-action menu has no entry " + json::quote(title) + " (entries: " + list_of(titles) + ")");
}

}  // namespace sim::runner
