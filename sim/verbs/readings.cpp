#include "verbs/readings.h"

#include "json/json_path.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "runner/session.h"
#include "screenshot/screenshot.h"
#include "state/tree_dump.h"

namespace sim::verbs::readings {
namespace {

using runner::Session;
using scenario::Arguments;
using scenario::Command;
using scenario::Verb;

// Numbers of an expectation compare within this.
constexpr double expect_tolerance = 1e-9;

std::string shortened(std::string text, std::size_t limit = 400) {
    if (text.size() > limit) text = text.substr(0, limit) + "…";
    return text;
}

bool parse_output_file(Arguments& a, Command& c) {
    if (!a.arity(0, 1, c.verb == Verb::state ? "state [FILE]" : "tree [FILE]")) return false;
    return a.count() == 0 || a.identifier(0, "file name", c.name);
}

bool parse_screenshot(Arguments& a, Command& c) {
    if (!a.arity(1, 2, "screenshot FILE.png [scale=N]")) return false;
    if (!a.identifier(0, "file name", c.name)) return false;
    if (a.count() == 1) return true;
    std::string key, value;
    if (!scenario::split_option(a.arg(1), key, value) || key != "scale")
        return a.fail("screenshot: unknown word \"" + a.arg(1) + "\" (scale=N)");
    auto scale = a.values().number(value, "the scale");
    if (!scale) return false;
    if (auto problem = screenshot::scale_problem(*scale)) return a.fail("screenshot: " + *problem);
    c.scale = *scale;
    return true;
}

bool parse_expect(Arguments& a, Command& c) {
    // The value is JSON, taken from the line as written: it may hold spaces and
    // quotes of its own.
    std::string_view rest = a.rest();
    std::size_t eq = rest.find("==");
    if (eq == std::string_view::npos) return a.fail("expect: expected `expect PATH == VALUE`");
    std::string path = scenario::trim(rest.substr(0, eq));
    if (path.empty()) return a.fail("expect: the path is missing before ==");
    if (path.find_first_of(" \t") != std::string::npos) return a.fail("expect: the path \"" + path + "\" holds a space");
    std::string_view value_text = rest.substr(eq + 2);
    std::size_t start = value_text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return a.fail("expect: the value is missing after ==");
    value_text = value_text.substr(start);
    json::ParseResult parsed = json::parse_prefix(value_text);
    if (!parsed.value) return a.fail("expect: the value is not JSON: " + parsed.error);
    std::string_view after = value_text.substr(parsed.consumed);
    if (!after.empty() && after[0] != '#')
        return a.fail("expect: unexpected text after the value: \"" + scenario::trim(after) + "\"");
    c.name = path;
    c.expected = std::move(*parsed.value);
    c.expected_text = scenario::trim(value_text.substr(0, parsed.consumed));
    return true;
}

bool run_expect(Session& s, const Command& c) {
    json::Value now = s.state();
    json::PathResult found = json::resolve(now, c.name);
    if (!found.value) return s.fail(c, "expect " + c.name + ": " + found.error);
    if (!json::equal_within(*found.value, c.expected, expect_tolerance))
        return s.fail(c, "expect " + c.name + " == " + c.expected_text + ": got " +
                             shortened(json::write(*found.value, json::Style::compact)));
    return true;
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
            if (auto problem = s.screenshot(s.output_path(c.name), c.scale)) return s.fail(c, "screenshot: " + *problem);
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
