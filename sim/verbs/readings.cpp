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

std::string shortened(std::string text, std::size_t limit = 400) {
    if (text.size() > limit) text = text.substr(0, limit) + "…";
    return text;
}

// A file under --out; what the name alone shows is refused here, before anything
// runs, and the session resolves its links when it writes.
bool output_file(Arguments& a, std::size_t i, Command& c) {
    if (auto problem = runner::output_name_problem(a.arg(i))) return a.fail(a.verb_word() + ": " + *problem);
    c.name = a.arg(i);
    return true;
}

bool parse_output_file(Arguments& a, Command& c) {
    if (!a.arity(0, 1, c.verb == Verb::state ? "state [FILE]" : "tree [FILE]")) return false;
    return a.count() == 0 || output_file(a, 0, c);
}

// rotate=auto | 0 | 90 | 180 | 270 (degrees clockwise).
bool parse_rotation(Arguments& a, const std::string& value, Command& c) {
    if (value == "auto") {
        c.upright = true;
        return true;
    }
    for (int turns = 0; turns < 4; ++turns)
        if (value == std::to_string(turns * 90)) {
            c.quarter_turns = turns;
            return true;
        }
    return a.fail("screenshot: rotate=" + value + " is none of auto, 0, 90, 180, 270");
}

bool parse_screenshot(Arguments& a, Command& c) {
    constexpr const char* usage = "screenshot FILE.png [scale=N] [rotate=auto|0|90|180|270]";
    if (!a.arity(1, 3, usage)) return false;
    if (!output_file(a, 0, c)) return false;
    bool scale_given = false, rotation_given = false;
    for (std::size_t i = 1; i < a.count(); ++i) {
        std::string key, value;
        const bool split = scenario::split_option(a.arg(i), key, value);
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

// `expect PATH OP VALUE [TOLERANCE]`. The value is JSON, taken from the line as
// written: it may hold spaces and quotes of its own.
bool parse_expect(Arguments& a, Command& c) {
    const std::string usage = "expect: expected `expect PATH OP VALUE` (OP " + expectation::operator_list() + ")";
    std::string_view rest = a.rest();
    std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return a.fail(usage);
    rest.remove_prefix(start);
    std::size_t path_end = std::min(rest.find_first_of(" \t=!<>~"), rest.size());
    std::string path(rest.substr(0, path_end));
    if (path.empty() || path[0] == '#') return a.fail(usage);
    rest.remove_prefix(path_end);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    auto op = expectation::find_operator(rest);
    if (!op) {
        std::string next = scenario::trim(scenario::strip_comment(rest));
        if (next.empty()) return a.fail(usage);
        // "expect a b == 1": an operator further on means the path went on.
        for (std::size_t at = 1; at < next.size(); ++at)
            if ((next[at - 1] == ' ' || next[at - 1] == '\t') && expectation::find_operator(next.substr(at)))
                return a.fail("expect: the path \"" + path + " " + scenario::trim(next.substr(0, at)) + "\" holds a space");
        return a.fail(usage + ", not \"" + next.substr(0, next.find_first_of(" \t")) + "\" after the path");
    }
    const char* word = expectation::operator_word(op->op);
    std::string_view value_text = rest.substr(op->length);
    std::size_t value_start = value_text.find_first_not_of(" \t\r");
    if (value_start == std::string_view::npos || value_text[value_start] == '#')
        return a.fail("expect: the value is missing after " + std::string(word));
    value_text.remove_prefix(value_start);
    json::ParseResult parsed = json::parse_prefix(value_text);
    if (!parsed.value) return a.fail("expect: the value is not JSON: " + parsed.error);
    if (auto problem = expectation::value_problem(op->op, *parsed.value)) return a.fail("expect: " + *problem);
    std::string_view after = value_text.substr(parsed.consumed);
    std::size_t consumed = parsed.consumed;
    if (expectation::takes_tolerance(op->op)) {
        std::string_view tail = after.substr(std::min(after.find_first_not_of(" \t"), after.size()));
        std::size_t word_end = std::min(tail.find_first_of(" \t\r#"), tail.size());
        std::string tolerance_word(tail.substr(0, word_end));
        if (tolerance_word.empty())
            return a.fail("expect: " + std::string(word) + " needs a tolerance after the value (`~= 195 0.5`)");
        auto tolerance = a.values().number_in(tolerance_word, "the tolerance", 0, scenario::max_tolerance, "");
        if (!tolerance) return false;
        c.tolerance = *tolerance;
        consumed += after.size() - tail.size() + word_end;
        after = tail.substr(word_end);
        after.remove_prefix(std::min(after.find_first_not_of(" \t\r"), after.size()));
    }
    if (!after.empty() && after[0] != '#')
        return a.fail("expect: unexpected text after the value: \"" + scenario::trim(after) + "\"");
    c.name = path;
    c.expect_operator = op->op;
    c.expected = std::move(*parsed.value);
    c.expected_text = std::string(word) + " " + scenario::trim(value_text.substr(0, consumed));
    return true;
}

bool run_expect(Session& s, const Command& c) {
    json::Value now = s.state();
    json::PathResult found = json::resolve(now, c.name);
    if (!found.value) return s.expectation(c, nullptr, "expect " + c.name + ": " + found.error);
    std::string note;
    if (!expectation::holds(c.expect_operator, *found.value, c.expected, c.tolerance, &note))
        return s.expectation(c, &*found.value,
                             "expect " + c.name + " " + c.expected_text + ": got " +
                                 shortened(json::write(*found.value, json::Style::compact)) +
                                 (note.empty() ? "" : " (" + note + ")"));
    return s.expectation(c, &*found.value, std::nullopt);
}

bool parse_step(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "step \"TEXT\"")) return false;
    c.name = a.arg(0);
    return true;
}

}  // namespace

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
            runner::OutputPath out = s.output_path(c.name);
            if (!out.path) return s.fail(c, "screenshot: " + out.error);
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
