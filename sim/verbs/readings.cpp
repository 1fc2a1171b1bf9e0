/*
 * Handles the verbs that look at the device, and `step`, as pairs of functions. The parse half
 * checks a line's words and fills a Command before anything runs; the run half later gets that
 * Command with the Session and has no other knowledge of the line. Command::name is shared ground:
 * it carries the output file, the path of an expectation or the text of a step. `expect` reads the
 * raw line instead of split words, through an ExpectLine that its readers shorten from the left,
 * so they have to be called in the order path, operator, value, tolerance.
 */
#include "verbs/readings.h"

#include <algorithm>

#include "json/json_path.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "runner/session.h"
#include "screenshot/screenshot.h"
#include "state/tree_dump.h"
#include "verbs/expectation.h"
#include "UIKit/uikit_control.h"

namespace sim::verbs::readings {
namespace {

using runner::Session;
using scenario::Arguments;
using scenario::Command;
using scenario::Verb;

// Keeps a large value from flooding a failure message. The limit counts bytes of the text itself
// and the ellipsis comes on top: 1000 bytes become the first 400 and "…", while exactly 400 stay
// as they are.
std::string shortened(std::string text, std::size_t limit = 400) {
    if (text.size() > limit) text = text.substr(0, limit) + "…";
    return text;
}

// A file under --out; what the name alone shows is refused here, before anything
// runs, and the session resolves its links when it writes.
bool output_file(Arguments& a, std::size_t i, Command& c) {
    // The message starts with the verb's own word, since state, tree and screenshot share this
    // check.
    if (auto problem = runner::output_name_problem(a.arg(i))) return a.fail(a.verb_word() + ": " + *problem);
    c.name = a.arg(i);
    return true;
}

// Serves both state and tree. The usage text is chosen by c.verb, which the scenario parser sets
// before it calls a parse handler. Without a word the line is accepted and c.name is left alone.
bool parse_output_file(Arguments& a, Command& c) {
    if (!a.arity(0, 1, c.verb == Verb::state ? "state [FILE]" : "tree [FILE]")) return false;
    return a.count() == 0 || output_file(a, 0, c);
}

// rotate=auto | 0 | 90 | 180 | 270 (degrees clockwise).
bool parse_rotation(Arguments& a, const std::string& value, Command& c) {
    if (value == "auto") {
        // Only a flag is kept, because the number of turns depends on the orientation at the
        // moment of the shot; the run half works it out.
        c.upright = true;
        return true;
    }
    // Compares text, not numbers: "270" matches at turns = 3, while "360" or "090" match nothing
    // and end in the error below.
    for (int turns = 0; turns < 4; ++turns)
        if (value == std::to_string(turns * 90)) {
            c.quarter_turns = turns;
            return true;
        }
    return a.fail("screenshot: rotate=" + value + " is none of auto, 0, 90, 180, 270");
}

// The file must come first; the two options may follow in either order. The upper arity of 3
// leaves room for each of them once.
bool parse_screenshot(Arguments& a, Command& c) {
    constexpr const char* usage = "screenshot FILE.png [scale=N] [rotate=auto|0|90|180|270]";
    if (!a.arity(1, 3, usage)) return false;
    if (!output_file(a, 0, c)) return false;
    // The flags are what tells a repeated option from a first one, as c.scale alone does not show
    // whether it was set.
    bool scale_given = false, rotation_given = false;
    for (std::size_t i = 1; i < a.count(); ++i) {
        std::string key, value;
        const bool split = scenario::split_option(a.arg(i), key, value);
        // With `scale=2 scale=3` the second word fails this test and the rotate test, then lands
        // in the "given twice" branch. The order of the branches matters: the unknown-word error
        // must stay last.
        if (split && key == "scale" && !scale_given) {
            scale_given = true;
            auto scale = a.values().number(value, "the scale");
            if (!scale) return false;
            if (auto problem = screenshot::scale_problem(*scale)) return a.fail("screenshot: " + *problem);
            c.scale = *scale;
        } else if (split && key == "rotate" && !rotation_given) {
            rotation_given = true;
            if (!parse_rotation(a, value, c)) return false;
        } else if (split && (key == "scale" || key == "rotate")) {
            return a.fail("screenshot: " + key + "= is given twice");
        } else {
            return a.fail("screenshot: unknown word \"" + a.arg(i) + "\" (scale=N, rotate=auto|0|90|180|270)");
        }
    }
    return true;
}

// The rest of an expect line as it is read, left to right.
struct ExpectLine {
    // A view into the line, so reading on copies nothing, but the text behind it has to outlive
    // this struct.
    std::string_view rest;
    // When only blanks are left the search returns npos; the min turns that into the whole length,
    // since remove_prefix past the end is undefined.
    void skip_blanks() { rest.remove_prefix(std::min(rest.find_first_not_of(" \t\r"), rest.size())); }
    // A '#' counts as the end because a comment may follow an expectation.
    bool at_end() const { return rest.empty() || rest[0] == '#'; }
};

std::string expect_usage() {
    return "expect: expected `expect PATH OP VALUE` (OP " + expectation::operator_list() + ")";
}

// PATH: up to a blank or the first character of an operator.
bool read_expect_path(Arguments& a, ExpectLine& line, Command& c) {
    line.skip_blanks();
    // Stopping at operator characters lets `a==1` be written without blanks: the path is "a" and
    // "==1" stays for the operator reader.
    std::size_t end = std::min(line.rest.find_first_of(" \t=!<>~"), line.rest.size());
    c.name = std::string(line.rest.substr(0, end));
    // An empty name means that the line ended or began with an operator; a leading '#' means that
    // only a comment was there.
    if (c.name.empty() || c.name[0] == '#') return a.fail(expect_usage());
    line.rest.remove_prefix(end);
    return true;
}

// Takes the operator that stands at the front of the rest. If there is none, the remaining work
// only picks the most helpful message, and the result is a failure in each case.
bool read_expect_operator(Arguments& a, ExpectLine& line, Command& c) {
    line.skip_blanks();
    if (auto op = expectation::find_operator(line.rest)) {
        c.expect_operator = op->op;
        line.rest.remove_prefix(op->length);
        return true;
    }
    // The comment goes first, so that an operator inside it is not taken for the line's own.
    std::string next = scenario::trim(scenario::strip_comment(line.rest));
    if (next.empty()) return a.fail(expect_usage());
    // "expect a b == 1": an operator further on means the path went on.
    for (std::size_t at = 1; at < next.size(); ++at)
        if ((next[at - 1] == ' ' || next[at - 1] == '\t') && expectation::find_operator(next.substr(at)))
            return a.fail("expect: the path \"" + c.name + " " + scenario::trim(next.substr(0, at)) + "\" holds a space");
    // No operator follows further on, so the word in its place is named: `expect a is 1` complains
    // of "is".
    return a.fail(expect_usage() + ", not \"" + next.substr(0, next.find_first_of(" \t")) + "\" after the path");
}

// VALUE: JSON, taken from the line as written (it may hold spaces and quotes).
bool read_expect_value(Arguments& a, ExpectLine& line, Command& c) {
    const std::string word = expectation::operator_word(c.expect_operator);
    line.skip_blanks();
    if (line.at_end()) return a.fail("expect: the value is missing after " + word);
    // Reads one JSON value from the front and reports its length, which leaves a tolerance or a
    // comment behind it for the next steps.
    json::ParseResult parsed = json::parse_prefix(line.rest);
    if (!parsed.value) return a.fail("expect: the value is not JSON: " + parsed.error);
    // Has to come after the operator is known: whether a value fits depends on what it is compared
    // with.
    if (auto problem = expectation::value_problem(c.expect_operator, *parsed.value)) return a.fail("expect: " + *problem);
    c.expected = std::move(*parsed.value);
    line.rest.remove_prefix(parsed.consumed);
    return true;
}

// TOLERANCE, after the value of an operator that takes one.
bool read_expect_tolerance(Arguments& a, ExpectLine& line, Command& c) {
    // For other operators the rest is left untouched, so a stray number there is reported by
    // parse_expect as unexpected text.
    if (!expectation::takes_tolerance(c.expect_operator)) return true;
    line.skip_blanks();
    // A '#' ends the word too, so `0.5#note` gives 0.5.
    std::size_t end = std::min(line.rest.find_first_of(" \t\r#"), line.rest.size());
    std::string word(line.rest.substr(0, end));
    if (word.empty())
        return a.fail("expect: " + std::string(expectation::operator_word(c.expect_operator)) +
                      " needs a tolerance after the value (`~= 195 0.5`)");
    auto tolerance = a.values().number_in(word, "the tolerance", 0, scenario::max_tolerance, "");
    if (!tolerance) return false;
    c.tolerance = *tolerance;
    line.rest.remove_prefix(end);
    return true;
}

// `expect PATH OP VALUE [TOLERANCE]`; only a comment may follow.
bool parse_expect(Arguments& a, Command& c) {
    ExpectLine line{a.rest()};
    if (!read_expect_path(a, line, c) || !read_expect_operator(a, line, c)) return false;
    line.skip_blanks();
    // Marks where the value starts, before the readers move on, so that the text can be cut out as
    // the author of the line wrote it.
    const std::string_view from_value = line.rest;
    if (!read_expect_value(a, line, c) || !read_expect_tolerance(a, line, c)) return false;
    // The difference in length is what the readers used up. For `195 0.5 # x` that is 11 - 4 = 7
    // characters, "195 0.5", and expected_text becomes "~= 195 0.5".
    const std::string_view written = from_value.substr(0, from_value.size() - line.rest.size());
    line.skip_blanks();
    if (!line.at_end()) return a.fail("expect: unexpected text after the value: \"" + scenario::trim(line.rest) + "\"");
    c.expected_text = std::string(expectation::operator_word(c.expect_operator)) + " " + scenario::trim(written);
    return true;
}

// Each outcome goes through Session::expectation: a path that leads nowhere passes no value and a
// message, a failed comparison passes the value and a message, and one that holds passes the value
// and no message.
bool run_expect(Session& s, const Command& c) {
    json::Value now = s.state();
    json::PathResult found = json::resolve(now, c.name);
    if (!found.value) return s.expectation(c, nullptr, "expect " + c.name + ": " + found.error);
    // Filled by holds() when it has something to add to the bare value; it is put in brackets at
    // the end of the message.
    std::string note;
    if (!expectation::holds(c.expect_operator, *found.value, c.expected, c.tolerance, &note))
        return s.expectation(c, &*found.value,
                             "expect " + c.name + " " + c.expected_text + ": got " +
                                 shortened(json::write(*found.value, json::Style::compact)) +
                                 (note.empty() ? "" : " (" + note + ")"));
    return s.expectation(c, &*found.value, std::nullopt);
}

// Takes exactly one word, so a text with blanks needs its quotes.
bool parse_step(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "step \"TEXT\"")) return false;
    c.name = a.arg(0);
    return true;
}

}  // namespace

// The newline is added here because the JSON is written without one; tree below hands its dump on
// unchanged.
const Handlers state{
    .parse = parse_output_file,
    .run = [](Session& s, const Command& c) { return s.write_text(c, json::write(s.state()) + "\n"); },
};

const Handlers tree{
    .parse = parse_output_file,
    .run = [](Session& s, const Command& c) { return s.write_text(c, state::tree_dump()); },
};

const Handlers screenshot{
    .parse = parse_screenshot,
    .run =
        [](Session& s, const Command& c) {
            // The name passed its check at parse time, but the path is worked out only now and can
            // still be refused, which fails the line.
            runner::OutputPath out = s.output_path(c.name);
            if (!out.path) return s.fail(c, "screenshot: " + out.error);
            // Read at the moment of the shot, so the same line can turn the picture differently
            // after the device has rotated.
            const int turns =
                c.upright ? screenshot::upright_quarter_turns(uikit_control::status_bar_orientation()) : c.quarter_turns;
            if (auto problem = s.screenshot(*out.path, c.scale, turns)) return s.fail(c, "screenshot: " + *problem);
            return true;
        },
};

const Handlers expect{
    .parse = parse_expect,
    .run = run_expect,
};

const Handlers step{
    .parse = parse_step,
    .run = [](Session& s, const Command& c) { return s.begin_step(c.name); },
};

}  // namespace sim::verbs::readings
