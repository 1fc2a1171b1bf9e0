/*
 * Puts views and screen points into words, and explains why a touch at a point would not reach a
 * given view. Nearly everything works on the chain from a view up through its superviews: a name
 * is found by looking for known windows, parts, cards and icons in that chain. The reach check
 * walks the same chain for specific obstacles before it asks the real hit test, and uses the
 * naming to say what is in the way.
 */
#include "runner/hit_words.h"

#include <algorithm>
#include <vector>

#include "UIKit/uikit_control.h"
#include "runner/targets.h"
#include "runner/words.h"
#include "springboard/device_readout.h"
#include "state/inspector.h"

namespace sim::runner {
namespace {

// The view and its superviews, the view first.
std::vector<UIView*> chain_of(UIView* view) {
    // A null view gives an empty chain; the checks that read the front or back of a chain need a
    // view that is not null.
    std::vector<UIView*> chain;
    for (UIView* v = view; v; v = uikit_control::view_info(v).superview) chain.push_back(v);
    return chain;
}

bool in_chain(const std::vector<UIView*>& chain, id view) {
    return view && std::find(chain.begin(), chain.end(), static_cast<UIView*>(view)) != chain.end();
}

// The window's parts a person names, by their getters.
struct PartName {
    const char* getter;
    const char* words;
};
// Tried in this order and the first match wins, so a view lying within two listed parts gets the
// earlier name.
constexpr PartName s_parts[] = {
    {"closeButton", "the close button of "}, {"minButton", "the minimise button of "},
    {"maxButton", "the maximise button of "}, {"sizeChanger", "the stretch handle of "},
    {"titleBar", "the title bar of "},       {"contentView", "the app in "},
};

std::optional<std::string> floating_window_words(const std::vector<UIView*>& chain) {
    std::vector<UIView*> windows = inspect::floating_windows();
    for (std::size_t n = 0; n < windows.size(); ++n) {
        if (!in_chain(chain, windows[n])) continue;
        std::string window = window_label(static_cast<long>(n), windows[n]);
        // A view in the window but in none of its parts gets the window's label alone.
        for (const PartName& part : s_parts)
            if (in_chain(chain, inspect::object(windows[n], part.getter))) return part.words + window;
        return window;
    }
    return std::nullopt;
}

// Cards and icons come before whole windows, so the narrower name wins for a view that lies in
// both.
std::optional<std::string> home_screen_words(const std::vector<UIView*>& chain) {
    for (const auto& card : springboard::switcher_cards())
        if (in_chain(chain, card.card)) return "the " + app_name(card.bundle_identifier) + " card";
    for (const auto& icon : springboard::icons())
        if (in_chain(chain, icon.icon)) return "the " + app_name(icon.bundle_identifier) + " icon";
    const std::pair<UIWindow*, const char*> windows[] = {
        {springboard::quick_action_window(), "the quick-action menu"},
        {springboard::switcher_window(), "the app switcher"},
        {springboard::home_screen_window(), "the home screen"},
        {inspect::external_layer_window(), "the external-layer window"},
        {inspect::keyboard_layer_window(), "the keyboard-layer window"},
        {inspect::overlay_window(), "the overlay window"},
    };
    for (const auto& [window, words] : windows)
        if (in_chain(chain, window)) return std::string(words);
    return std::nullopt;
}

bool on_screen(CGPoint point) {
    CGRect screen = uikit_control::screen_bounds();
    // The far edges are excluded: on a screen 320 wide from 0, x = 319.5 is on it and 320 is not.
    return point.x >= screen.origin.x && point.y >= screen.origin.y && point.x < screen.origin.x + screen.size.width &&
           point.y < screen.origin.y + screen.size.height;
}

// Why the view or a superview keeps every touch from it, the way hit testing
// passes over it; nothing when none does.
std::optional<std::string> untouchable(const std::vector<UIView*>& chain) {
    for (UIView* view : chain) {
        uikit_control::ViewInfo info = uikit_control::view_info(view);
        // The culprit is named only when it is a superview; for the target itself the sentence
        // already has its subject.
        std::string who = view == chain.front() ? std::string() : " (" + view_words(view) + ")";
        // UIKit's hit testing also ignores views with an alpha below 0.01.
        if (info.hidden || info.alpha < 0.01) return "is hidden" + who;
        if (!info.user_interaction_enabled) return "does not take touches" + who;
    }
    // The last of the chain must be a shown window. A view detached from any window ends in a
    // plain view, which is not found in the list.
    UIView* top = chain.back();
    std::vector<UIWindow*> shown = uikit_control::visible_windows();
    if (std::find(shown.begin(), shown.end(), static_cast<UIWindow*>(static_cast<id>(top))) == shown.end())
        return "is not on the screen (its window is not shown)";
    return std::nullopt;
}

// A touch reaches a subview only through superviews whose bounds hold the point.
std::optional<std::string> outside_a_superview(const std::vector<UIView*>& chain, CGPoint point) {
    // Starts at 1 because only the superviews are tested here; the point is converted into each
    // one's own coordinates before the comparison with its bounds.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        uikit_control::ViewInfo info = uikit_control::view_info(chain[i]);
        if (!CGRectContainsPoint(info.bounds, uikit_control::convert_from_screen(chain[i], point)))
            return "lies outside " + view_words(chain[i]) + ", which takes no touches there";
    }
    return std::nullopt;
}

}  // namespace

// Goes from the most specific naming to the least: floating windows, then home screen parts, then
// the bare class name.
std::string view_words(UIView* view) {
    if (!view) return "nothing";
    std::vector<UIView*> chain = chain_of(view);
    if (auto words = floating_window_words(chain)) return *words;
    if (auto words = home_screen_words(chain)) return *words;
    return "a " + inspect::class_name(view);
}

std::string hit_words(CGPoint screen_point) {
    if (!on_screen(screen_point)) return "nothing (off screen)";
    return view_words(uikit_control::touch_target(screen_point));
}

std::optional<std::string> reach_problem(UIView* target, CGPoint point) {
    uikit_control::ViewInfo info = uikit_control::view_info(target);
    // Written as "not greater than zero" so that a NaN size is refused along with zero and
    // negative ones.
    if (!(info.bounds.size.width > 0) || !(info.bounds.size.height > 0)) return std::string("has no size");
    if (!on_screen(point)) {
        CGRect screen = uikit_control::screen_bounds();
        return "is off screen (its point " + point_words(point) + " is outside the screen's " +
               number_words(screen.size.width) + " x " + number_words(screen.size.height) + ")";
    }
    std::vector<UIView*> chain = chain_of(target);
    // The specific reasons come first; otherwise a hidden or clipped target would be reported as
    // covered by whatever lies behind it.
    if (auto problem = untouchable(chain)) return problem;
    if (auto problem = outside_a_superview(chain, point)) return problem;
    UIView* hit = uikit_control::touch_target(point);
    // A hit on a subview of the target counts as reaching it, because the target is then in the
    // hit view's chain.
    if (in_chain(chain_of(hit), target)) return std::nullopt;
    return "is covered by " + view_words(hit);
}

}  // namespace sim::runner
