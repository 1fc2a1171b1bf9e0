/*
 * Turns a window number and the name of a part into touches at points looked up in the live view
 * tree. Parsing stores the number, the part or the drag distance without knowing whether the
 * window exists. When the command runs, part_point finds the window and then the point, and the
 * session's person taps or drags there. The lookup waits until then because earlier commands may
 * have moved, closed or reordered the windows.
 */
#include "verbs/window_parts.h"

#include "UIKit/uikit_control.h"
#include "runner/session.h"
#include "runner/targets.h"
#include "runner/words.h"
#include "state/inspector.h"

namespace sim::verbs::window_parts {
namespace {

using runner::point_words;
using runner::Session;
using runner::Target;
using scenario::Arguments;
using scenario::Command;
using scenario::Verb;
using scenario::WindowPart;

// Asks for two arguments because the button, title and stretch forms all have a word after N;
// callers may therefore read index 1 once this returns true. The upper limit bounds the number
// itself; whether such a window exists comes out in part_point.
bool window_number(Arguments& a, Command& c, const char* usage) {
    if (a.count() < 2) return a.fail(a.verb_word() + ": expected `" + usage + "`");
    auto window = a.values().integer(a.arg(0), "window number", 0, 1'000'000);
    if (!window) return false;
    c.window = *window;
    return true;
}

bool parse_button(Arguments& a, Command& c) {
    const char* usage = "button N close|min|max";
    if (!window_number(a, c, usage)) return false;
    if (a.count() != 2) return a.fail("button: expected `" + std::string(usage) + "`");
    const std::string& what = a.arg(1);
    if (what == "close") c.part = WindowPart::close;
    else if (what == "min") c.part = WindowPart::min;
    else if (what == "max") c.part = WindowPart::max;
    else return a.fail("button: unknown button \"" + what + "\" (close, min or max)");
    return true;
}

// `WORD N GESTURE` or `WORD N drag DX DY [STEPS]`, for the title bar and the
// stretch handle.
bool parse_gesture_or_drag(Arguments& a, Command& c, const char* usage, const char* gesture, Verb gesture_verb,
                           Verb drag_verb) {
    if (!window_number(a, c, usage)) return false;
    const std::string& what = a.arg(1);
    // The gesture form ends after its word, so `title 0 tap 5` is rejected by the count below.
    if (what == gesture) {
        if (a.count() != 2) return a.fail(a.verb_word() + ": expected `" + usage + "`");
        c.verb = gesture_verb;
        return true;
    }
    if (what != "drag") return a.fail(a.verb_word() + ": unknown action \"" + what + "\"; expected `" + usage + "`");
    // N, `drag`, DX and DY make four arguments, and STEPS is the fifth.
    if (a.count() != 4 && a.count() != 5) return a.fail(a.verb_word() + ": expected `" + usage + "`");
    c.verb = drag_verb;
    // c.to holds a distance here, not a screen point as it does for the plain drag verb; drag_part
    // adds it to the start.
    return a.point(2, c.to, "the distance") && a.steps(4, c.steps);
}

bool parse_title(Arguments& a, Command& c) {
    return parse_gesture_or_drag(a, c, "title N tap | title N drag DX DY [STEPS]", "tap", Verb::title_tap,
                                 Verb::title_drag);
}

bool parse_stretch(Arguments& a, Command& c) {
    return parse_gesture_or_drag(a, c, "stretch N drag DX DY [STEPS] | stretch N doubletap", "doubletap",
                                 Verb::stretch_doubletap, Verb::stretch_drag);
}

// The screen point of a part of window N; reported when there is no such window
// or part.
template <typename Find>
std::optional<CGPoint> part_point(Session& s, const Command& c, Find find) {
    // An empty result means that the failure has already been reported to the session, so callers
    // just return false. The window is looked up before the part because find needs a real view to
    // search.
    std::string error;
    UIView* window = runner::floating_window(c.window, &error);
    if (!window) {
        s.fail(c, runner::command_word(c) + ": " + error);
        return std::nullopt;
    }
    Target target = find(window);
    if (!target.point) {
        s.fail(c, runner::command_word(c) + ": " + target.error);
        return std::nullopt;
    }
    return target.point;
}

// Drags from the part's point by the command's distance.
template <typename Find>
bool drag_part(Session& s, const Command& c, Find find) {
    auto point = part_point(s, c, find);
    // The && skips the drag when no point was found. With the part at (100, 50) and a distance of
    // (30, -20), the finger ends at (130, 30).
    return point && s.refused(c, s.person().drag(*point, CGPoint{point->x + c.to.x, point->y + c.to.y}, c.steps));
}

// "window 0 \"Notes\"", its title read now, while the window exists.
std::string window_of(const Command& c) {
    std::vector<UIView*> windows = inspect::floating_windows();
    std::string title;
    // tell is read before the command runs, so N may name no window; the title then stays empty
    // and run reports the failure. The sign is tested before the cast, which would turn -1 into a
    // huge index.
    if (c.window >= 0 && static_cast<std::size_t>(c.window) < windows.size()) {
        id label = inspect::object(windows[static_cast<std::size_t>(c.window)], "titleLabel");
        title = uikit_control::view_info(static_cast<UIView*>(label)).text.value_or("");
    }
    return runner::window_words(static_cast<std::size_t>(c.window), title);
}

const char* part_name(WindowPart part) {
    switch (part) {
    case WindowPart::close: return "close";
    case WindowPart::min: return "minimise";
    case WindowPart::max: return "maximise";
    }
    // Reached just for a value outside the enumerators; the switch has no default, so compilers
    // can warn when a new part is not handled.
    return "close";
}

}  // namespace

const Handlers button{
    .parse = parse_button,
    .run =
        [](Session& s, const Command& c) {
            // The lambda brings c.part along, as part_point passes nothing but the window to find.
            auto point = part_point(s, c, [&](UIView* w) { return runner::button_point(w, c.part); });
            return point && s.refused(c, s.person().tap(*point));
        },
    .tell = [](const Command& c) { return std::string("tap on the ") + part_name(c.part) + " button of " + window_of(c); },
};

const Handlers title_tap{
    .parse = parse_title,
    .run =
        [](Session& s, const Command& c) {
            auto point = part_point(s, c, runner::title_tap_point);
            return point && s.refused(c, s.person().tap(*point));
        },
    .tell = [](const Command& c) { return "tap on the title bar of " + window_of(c); },
};

// Has no parse: title_tap's row comes first for the word `title`, and parse_title sets either
// verb.
const Handlers title_drag{
    .run = [](Session& s, const Command& c) { return drag_part(s, c, runner::title_drag_point); },
    .tell = [](const Command& c) { return "drag " + window_of(c) + " by its title bar by " + point_words(c.to); },
};

// For `stretch` the drag row comes first in the table, so the parse sits here and not on the
// double tap.
const Handlers stretch_drag{
    .parse = parse_stretch,
    .run = [](Session& s, const Command& c) { return drag_part(s, c, runner::stretch_point); },
    .tell = [](const Command& c) { return "stretch " + window_of(c) + " by " + point_words(c.to); },
};

const Handlers stretch_doubletap{
    .run =
        [](Session& s, const Command& c) {
            auto point = part_point(s, c, runner::stretch_point);
            return point && s.refused(c, s.person().double_tap(*point));
        },
    .tell = [](const Command& c) { return "double tap on the stretch handle of " + window_of(c); },
};

}  // namespace sim::verbs::window_parts
