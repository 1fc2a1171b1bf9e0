/*
 * Reads the touch and wait lines of a scenario, carries them out and words them for the summary. A
 * parse function checks the argument count before it reads values into the Command; run later
 * hands those stored fields to the session's person and returns what Session::refused makes of the
 * answer, while tell words the same fields. The wait verb leaves the session alone and moves the
 * clock itself. The three touch phases share one parser, which hangs on touch_down because
 * find_verb returns the first row of a word.
 */
#include "verbs/touches.h"

#include "runner/hit_words.h"
#include "runner/session.h"
#include "runner/words.h"

namespace sim::verbs::touches {
namespace {

using runner::point_words;
using runner::Session;
using scenario::Arguments;
using scenario::Command;
using scenario::Verb;

// c.seconds is written once the value has passed its check, so a rejected line leaves the field as
// it was.
bool parse_wait(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "wait SECONDS")) return false;
    auto value = a.values().seconds(a.arg(0), "the wait", scenario::max_wait_seconds, true);
    if (!value) return false;
    c.seconds = *value;
    return true;
}

bool parse_touch(Arguments& a, Command& c) {
    // The count is checked first because the phase word is read from index 0 on the next line.
    if (a.count() < 1) return a.fail("touch: expected `touch down X Y`, `touch move X Y` or `touch up`");
    const std::string& phase = a.arg(0);
    if (phase == "up") {
        c.verb = Verb::touch_up;
        return a.arity(1, 1, "touch up");
    }
    if (phase != "down" && phase != "move") return a.fail("touch: unknown phase \"" + phase + "\" (down, move or up)");
    // The line arrives under the word `touch`, which is touch_down's row, so the verb has to be
    // set here for the move and up handlers to be reached. The phase word counts as an argument:
    // `touch down 10 20` has three, and its point starts at index 1.
    c.verb = phase == "down" ? Verb::touch_down : Verb::touch_move;
    if (!a.arity(3, 3, phase == "down" ? "touch down X Y" : "touch move X Y")) return false;
    return a.point(1, c.point, "the touch point");
}

// Serves tap and doubletap alike, so c.verb must already be set; it chooses the usage text and
// nothing else.
bool parse_tap(Arguments& a, Command& c) {
    if (!a.arity(2, 2, c.verb == Verb::tap ? "tap X Y" : "doubletap X Y")) return false;
    return a.point(0, c.point, "the touch point");
}

bool parse_longpress(Arguments& a, Command& c) {
    if (!a.arity(2, 3, "longpress X Y [SECONDS]")) return false;
    if (!a.point(0, c.point, "the touch point")) return false;
    // The default goes in before hold is given the field, since hold is called even when the line
    // stops after X Y and index 2 is absent.
    c.seconds = scenario::default_long_press_seconds;
    return a.hold(2, c.seconds);
}

bool parse_drag(Arguments& a, Command& c) {
    if (!a.arity(4, 5, "drag X1 Y1 X2 Y2 [STEPS]")) return false;
    if (!a.point(0, c.point, "the start point") || !a.point(2, c.to, "the end point")) return false;
    // No default is written here: with four arguments, c.steps enters the call with the value the
    // Command came with.
    return a.steps(4, c.steps);
}

}  // namespace

const Handlers wait{
    .parse = parse_wait,
    .run =
        [](Session&, const Command& c) {
            runner::advance_clock(runner::seconds_to_ns(c.seconds));
            return true;
        },
    .tell = [](const Command& c) { return "wait " + runner::number_words(c.seconds) + " s"; },
};

const Handlers touch_down{
    .parse = parse_touch,
    .run = [](Session& s, const Command& c) { return s.refused(c, s.person().touch_down(c.point)); },
    .tell = [](const Command& c) { return "finger down at " + point_words(c.point) + " on " + runner::hit_words(c.point); },
};

// Has no parse of its own; parse_touch has filled in the verb and the point by the time this runs.
const Handlers touch_move{
    .run = [](Session& s, const Command& c) { return s.refused(c, s.person().touch_move(c.point)); },
    .tell = [](const Command& c) { return "finger moves to " + point_words(c.point); },
};

const Handlers touch_up{
    .run = [](Session& s, const Command& c) { return s.refused(c, s.person().touch_up()); },
    .tell = [](const Command&) { return std::string("finger lifts"); },
};

const Handlers tap{
    .parse = parse_tap,
    .run = [](Session& s, const Command& c) { return s.refused(c, s.person().tap(c.point)); },
    .tell = [](const Command& c) { return "tap at " + point_words(c.point) + " on " + runner::hit_words(c.point); },
};

const Handlers doubletap{
    .parse = parse_tap,
    .run = [](Session& s, const Command& c) { return s.refused(c, s.person().double_tap(c.point)); },
    .tell =
        [](const Command& c) { return "double tap at " + point_words(c.point) + " on " + runner::hit_words(c.point); },
};

const Handlers longpress{
    .parse = parse_longpress,
    .run = [](Session& s, const Command& c) { return s.refused(c, s.person().long_press(c.point, c.seconds)); },
    .tell =
        [](const Command& c) {
            return "long press at " + point_words(c.point) + " on " + runner::hit_words(c.point) + " for " +
                   runner::number_words(c.seconds) + " s";
        },
};

const Handlers drag{
    .parse = parse_drag,
    .run = [](Session& s, const Command& c) { return s.refused(c, s.person().drag(c.point, c.to, c.steps)); },
    .tell =
        [](const Command& c) {
            // hit_words describes the start point, where the finger lands; the end is given as a
            // bare point.
            return "drag from " + point_words(c.point) + " on " + runner::hit_words(c.point) + " to " + point_words(c.to);
        },
};

}  // namespace sim::verbs::touches
