/*
 * Names a gesture in two steps. find_touch_target() runs before the finger goes down and keeps
 * what hit testing finds there, with the geometry that naming needs later. name_gesture() runs
 * after the lift and checks the finger's path against that target. For a title drag it also reads
 * where the window is now, and solve_title_drag() searches for a distance and step count whose
 * simulated replay moves the window from its noted centre to that place.
 */
#include "serve/gesture_namer.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/uikit_control.h"
#include "runner/person.h"
#include "runner/targets.h"
#include "scenario/arguments.h"
#include "runner/words.h"
#include "serve/recorder.h"
#include "springboard/device_readout.h"
#include "state/inspector.h"

namespace sim::serve {

namespace {

using Kind = TouchTarget::Kind;
using scenario::WindowPart;

constexpr std::uint64_t ns_per_second = 1'000'000'000ull;
// A recorded title drag takes about as many steps as the person's moves, up to this.
constexpr std::size_t preferred_drag_steps = 30;
// The search tries steps up to this (each try walks its steps).
constexpr long most_searched_steps = 120;

// A view counts as inside itself.
bool inside(UIView* view, UIView* ancestor) {
    for (UIView* v = view; v; v = uikit_control::view_info(v).superview)
        if (v == ancestor) return true;
    return false;
}

bool contains(CGRect r, CGPoint p) {
    return p.x >= r.origin.x && p.y >= r.origin.y && p.x <= r.origin.x + r.size.width && p.y <= r.origin.y + r.size.height;
}

// Converts two opposite corners and sorts them, since a turned view can swap left with right or
// top with bottom. The result fits the view only while its sides stay parallel to the screen's.
CGRect screen_rect(UIView* view) {
    const CGRect b = uikit_control::view_info(view).bounds;
    CGPoint a = uikit_control::convert_to_screen(view, b.origin);
    CGPoint c = uikit_control::convert_to_screen(view, CGPoint{b.origin.x + b.size.width, b.origin.y + b.size.height});
    return CGRect{{std::min(a.x, c.x), std::min(a.y, c.y)}, {std::fabs(c.x - a.x), std::fabs(c.y - a.y)}};
}

const char* part_word(WindowPart part) {
    switch (part) {
    case WindowPart::close: return "close";
    case WindowPart::min: return "min";
    case WindowPart::max: return "max";
    }
    return "close";
}

// A window part under the finger, or nothing.
std::optional<TouchTarget> window_target(UIView* hit) {
    const std::vector<UIView*> windows = inspect::floating_windows();
    for (std::size_t n = 0; n < windows.size(); ++n) {
        UIView* window = windows[n];
        if (!inside(hit, window)) continue;
        TouchTarget target;
        // The window's position in this list is the number the recorded line gives.
        target.window = static_cast<long>(n);
        const std::string label = runner::window_label(target.window, window);
        for (WindowPart part : {WindowPart::close, WindowPart::min, WindowPart::max}) {
            // Indexed by the part's numeric value, so the entries must keep the order of
            // WindowPart.
            static const char* const selectors[] = {"closeButton", "minButton", "maxButton"};
            auto* button = static_cast<UIView*>(inspect::object(window, selectors[static_cast<int>(part)]));
            if (!button || hit != button) continue;
            target.kind = Kind::button;
            target.part = part;
            target.button_rect = screen_rect(button);
            target.words = std::string("the ") + part_word(part) + " button of " + label;
            return target;
        }
        if (hit == static_cast<UIView*>(inspect::object(window, "titleBar"))) {
            runner::Target point = runner::title_drag_point(window);
            // Without a point to drag from, the bar counts as `other`, and name_gesture() then
            // names neither a tap nor a drag on it.
            target.kind = point.point ? Kind::title_bar : Kind::other;
            if (point.point) target.title_point = *point.point;
            target.title_tappable = runner::title_tap_point(window).point.has_value();
            target.window_view = window;
            // Noted before the finger moves the window: a drag is measured from this centre.
            target.window_centre = uikit_control::view_info(window).center;
            target.words = "the title bar of " + label;
            return target;
        }
        if (hit == static_cast<UIView*>(inspect::object(window, "sizeChanger"))) {
            target.kind = Kind::stretch_handle;
            target.words = "the stretch handle of " + label;
            return target;
        }
        // A hit elsewhere in a window still ends the search here, so cards and icons are not
        // tried.
        target.kind = Kind::other;
        target.words = label;
        return target;
    }
    return std::nullopt;
}

double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// How far the finger strayed from where it went down.
double farthest(const Gesture& g) {
    // Starts from the lift point, so a gesture without moves is measured too.
    double far = distance(g.up.point, g.down.point);
    for (const TouchSample& move : g.moves) far = std::max(far, distance(move.point, g.down.point));
    return far;
}

// Both limits are strict: a press that lasts exactly the maximum duration is not a tap.
bool a_tap(const Gesture& g) {
    return g.up.at - g.down.at < static_cast<std::uint64_t>(UITapMaximumPressDuration * ns_per_second) &&
           farthest(g) < UITapAllowableMovement;
}

CGPoint to_superview(void* context, CGPoint screen_point) {
    return uikit_control::convert_from_screen(static_cast<UIView*>(context), screen_point);
}

// The replayed drag's points, as Person::drag makes them.
CGPoint drag_point(CGPoint from, CGPoint to, long i, long steps) {
    // Returns the end point itself on the last step, since the interpolation could miss it by a
    // rounding error.
    if (i == steps) return to;
    double f = static_cast<double>(i) / static_cast<double>(steps);
    return CGPoint{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
}

}  // namespace

TouchTarget find_touch_target(CGPoint point) {
    TouchTarget none;
    UIView* hit = uikit_control::touch_target(point);
    if (!hit) return none;
    if (auto target = window_target(hit)) return *target;
    for (const auto& card : springboard::switcher_cards()) {
        // Needs both tests: where another view covers the card, the point lies in the card's
        // rectangle but the hit view is not inside it.
        if (!contains(card.screen_rect, point) || !inside(hit, card.card)) continue;
        TouchTarget target;
        target.kind = Kind::card;
        target.bundle_identifier = card.bundle_identifier;
        target.words = "the " + runner::app_name(card.bundle_identifier) + " card";
        return target;
    }
    for (const auto& icon : springboard::icons()) {
        if (!contains(icon.screen_rect, point) || !inside(hit, icon.icon)) continue;
        TouchTarget target;
        target.kind = Kind::icon;
        target.bundle_identifier = icon.bundle_identifier;
        target.words = "the " + icon.display_name + " icon";
        return target;
    }
    TouchTarget other;
    other.kind = Kind::other;
    other.words = "a " + uikit_control::view_info(hit).class_name;
    return other;
}

// A pan moves the window only from the step where it begins, so the finger must travel farther
// than the window. The search guesses the step count and the beginning step, stretches the
// distance to suit, then simulates the drag and keeps the first pair that agrees with its own
// guess and lands on the wanted centre.
std::optional<TitleDrag> solve_title_drag(CGPoint start, CGPoint centre, CGPoint wanted, long preferred_steps,
                                          ToSuperview convert, void* context) {
    const double dx = wanted.x - centre.x, dy = wanted.y - centre.y;
    // An unmoved window has no drag to solve for, so the gesture stays raw touches.
    if (dx == 0 && dy == 0) return std::nullopt;
    // Screen to superview is affine: its linear part, to take the wanted move back
    // into screen points.
    const CGPoint o = convert(context, start);
    const CGPoint ex = convert(context, CGPoint{start.x + 1, start.y});
    const CGPoint ey = convert(context, CGPoint{start.x, start.y + 1});
    // (a, b) is where one screen point along x leads in the superview, (c, d) one along y.
    const double a = ex.x - o.x, b = ex.y - o.y, c = ey.x - o.x, d = ey.y - o.y;
    const double det = a * d - b * c;
    // A superview scaled to nothing has no inverse, and the division below would fail.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
    // Applies the inverse of that matrix. If one screen point is half a superview point, a = d =
    // 0.5 and det = 0.25, so a wanted dx of 10 gives sx = 20.
    const double sx = (d * dx - c * dy) / det, sy = (-b * dx + a * dy) / det;
    // Two steps are the least that work: one to begin the pan and one to move the window. A
    // gesture with no recorded moves is raised to 2 as well.
    const long preferred = std::clamp(preferred_steps, 2L, most_searched_steps);
    for (long k = 0; k < most_searched_steps - 1; ++k) {
        // Visits every count from 2 to 120 once. With 5 preferred, k = 0 to 3 gives 5, 4, 3, 2,
        // and k = 4 onward gives 6, 7 and so on.
        const long steps = k < preferred - 1 ? preferred - k : k + 2;
        for (long began = 1; began < steps; ++began) {
            // Makes up for the travel lost before the pan begins. To move a window 45 points in 4
            // steps with began = 1, the finger goes 45 * 4 / 3 = 60: the first 15 begin the pan,
            // the other 45 move the window.
            const double scale = static_cast<double>(steps) / static_cast<double>(steps - began);
            const CGPoint distance{sx * scale, sy * scale};
            const CGPoint to{start.x + distance.x, start.y + distance.y};
            // The pan begins at the first step that takes the finger past the
            // hysteresis; the window then keeps its offset from the finger.
            long first = 0;
            for (long i = 1; i <= steps && !first; ++i)
                if (serve::distance(drag_point(start, to, i, steps), start) >= UIPanHysteresis) first = i;
            // The scale rests on the guessed step, so a guess is dropped when the pan would begin
            // at another one.
            if (first != began) continue;
            const CGPoint at_begin = convert(context, drag_point(start, to, began, steps));
            const CGPoint offset{at_begin.x - centre.x, at_begin.y - centre.y};
            const CGPoint end = convert(context, to);
            const CGPoint replayed{end.x - offset.x, end.y - offset.y};
            // The tolerance only absorbs floating-point rounding.
            if (std::fabs(replayed.x - wanted.x) <= 1e-9 && std::fabs(replayed.y - wanted.y) <= 1e-9)
                return TitleDrag{distance, steps};
        }
    }
    return std::nullopt;
}

std::optional<NamedLine> name_gesture(const Gesture& g) {
    const std::uint64_t held = g.up.at - g.down.at;
    const std::string n = std::to_string(g.target.window);
    switch (g.target.kind) {
    case Kind::button: {
        if (!a_tap(g)) return std::nullopt;
        // Near an edge the finger can leave the button and still be within a tap's movement, so
        // each sample is checked.
        bool stayed = contains(g.target.button_rect, g.up.point);
        for (const TouchSample& move : g.moves) stayed = stayed && contains(g.target.button_rect, move.point);
        if (!stayed) return std::nullopt;
        // The replay holds for the fixed tap time, whatever the person's tap took.
        return NamedLine{"button " + n + " " + part_word(g.target.part), runner::tap_hold_ns};
    }
    case Kind::title_bar: {
        if (a_tap(g)) {
            if (!g.target.title_tappable) return std::nullopt;
            return NamedLine{"title " + n + " tap", runner::tap_hold_ns};
        }
        UIView* window = g.target.window_view.get();
        // The window may be gone by now, which empties the weak reference; below the hysteresis no
        // pan began.
        if (!window || farthest(g) < UIPanHysteresis) return std::nullopt;
        UIView* superview = uikit_control::view_info(window).superview;
        if (!superview) return std::nullopt;
        // The window's present centre is taken as the drag's result, so this must run before
        // anything else moves it. The recorded moves set the preferred steps up to a cap: 200
        // moves ask for 30.
        auto drag = solve_title_drag(g.target.title_point, g.target.window_centre, uikit_control::view_info(window).center,
                                     static_cast<long>(std::min<std::size_t>(g.moves.size(), preferred_drag_steps)),
                                     to_superview, superview);
        if (!drag) return std::nullopt;
        // The clock share is one interval more than the steps: 4 steps take 5 times drag_step_ns.
        return NamedLine{"title " + n + " drag " + number_text(drag->distance.x) + " " + number_text(drag->distance.y) +
                             " " + std::to_string(drag->steps),
                         static_cast<std::uint64_t>(drag->steps + 1) * runner::drag_step_ns};
    }
    case Kind::card:
        // Held still: the replayed press holds just as long.
        if (!g.moves.empty() || held == 0 || g.up.point.x != g.down.point.x || g.up.point.y != g.down.point.y)
            return std::nullopt;
        // A longer hold than a scenario line may ask for stays raw touches.
        if (held > static_cast<std::uint64_t>(scenario::max_hold_seconds) * ns_per_second) return std::nullopt;
        return NamedLine{"longpress-card " + g.target.bundle_identifier + " " + seconds_text(held), held};
    default:
        return std::nullopt;
    }
}

}  // namespace sim::serve
