/*
 * Fills a Command from the words of one scenario line. The caller sets the command's verb from the
 * first word; parse switches on it, checks the argument count, then converts and stores the
 * values. For words with several forms, such as touch, title and stretch, the verb is only a
 * starting point and is rewritten once the action word is known. Failures go through one
 * ValueReader into a shared error text, and a false result travels straight back to
 * parse_arguments, which hands that text to the caller.
 */
#include "scenario/line_parser.h"

#include <cmath>

#include "json/json_reader.h"
#include "scenario/value_reader.h"
#include "screenshot/screenshot.h"

namespace sim::scenario {
namespace {

// Bounds that keep the clock and the touch loop sane; a day of waiting and a
// thousand drag steps are far beyond any story.
constexpr double max_wait_seconds = 86'400;
constexpr double max_hold_seconds = 3'600;
constexpr long max_drag_steps = 1'000;

// Lives for one line and holds references to the command, the words and the folder, so these must
// outlive it. m_error is declared before m_values because the reader is built on it, and members
// are constructed in declaration order.
class LineParser {
public:
    LineParser(Command& command, const std::vector<Word>& words, std::string_view line,
               const std::filesystem::path& folder)
        : m_command(command), m_words(words), m_line(line), m_folder(folder), m_values(m_error) {}

    // Parses the command's arguments; false with error() set when they are wrong.
    bool parse();
    const std::string& error() const { return m_error; }

private:
    // Answers false, so a check can record its reason and leave in one return statement. Where a
    // value reader gives nothing, the callers just return false, since the reader shares the same
    // error text.
    bool fail(std::string message) { return m_values.fail(std::move(message)); }
    std::string verb_word() const { return m_words[0].text; }
    // The command word is not counted: "tap 10 20" has three words, a count of 2, and "10" as
    // argument 0. There must be at least the command word, or the unsigned subtraction would wrap.
    std::size_t count() const { return m_words.size() - 1; }
    const std::string& arg(std::size_t i) const { return m_words[i + 1].text; }

    // Runs before arguments are read by index, since arg does no bounds check of its own.
    bool arity(std::size_t low, std::size_t high, const char* usage) {
        if (count() < low || count() > high) return fail(verb_word() + ": expected `" + usage + "`");
        return true;
    }

    // Takes two neighbouring arguments, so the count must already cover first + 1. The output is
    // written only when both are numbers.
    bool point(std::size_t first, CGPoint& out, const char* what) {
        auto x = m_values.number(arg(first), what);
        if (!x) return false;
        auto y = m_values.number(arg(first + 1), what);
        if (!y) return false;
        out = CGPoint{*x, *y};
        return true;
    }

    // Stores the word in the command's name, the field that app identifiers, class names and file
    // names share; the verb tells which of them it is.
    bool identifier(std::size_t i, const char* what) {
        if (arg(i).empty()) return fail(verb_word() + ": the " + what + " is empty");
        m_command.name = arg(i);
        return true;
    }

    bool device_path(std::size_t i) {
        const std::string& path = arg(i);
        if (path.empty() || path[0] != '/')
            return fail(verb_word() + ": the device path \"" + path + "\" must be absolute (start with /)");
        // Walks the parts between slashes and compares each as a whole, so "/a/../b" fails while
        // "/a..b" is an ordinary name. The bound includes path.size() because a trailing slash
        // leaves start there, where substr gives a valid empty part.
        for (std::size_t start = 0; start <= path.size();) {
            std::size_t slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (part == "..") return fail(verb_word() + ": the device path \"" + path + "\" may not contain ..");
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        // A path of nothing but slashes, such as "/" or "//", names no entry below the root.
        if (path.find_first_not_of('/') == std::string::npos)
            return fail(verb_word() + ": the device path \"" + path + "\" names the device root itself");
        m_command.device_path = path;
        return true;
    }

    bool parse_app();
    bool parse_expect();
    bool parse_window_verb();

    Command& m_command;
    const std::vector<Word>& m_words;
    std::string_view m_line;
    const std::filesystem::path& m_folder;
    std::string m_error;
    ValueReader m_values;
};

// The identifier and display name come first by position; the words after them may stand in any
// order. Options are applied as they are read, so a repeated one overrides the earlier value, and
// a failure midway leaves the earlier ones in the command.
bool LineParser::parse_app() {
    if (count() < 2) return fail("app: expected `app ID \"Name\" [running] [frame=X,Y,W,H] [orientation=N] ...`");
    springboard::AppConfig& app = m_command.app;
    app.bundle_identifier = arg(0);
    app.display_name = arg(1);
    if (app.bundle_identifier.empty()) return fail("app: the identifier is empty");
    for (std::size_t i = 2; i < count(); ++i) {
        const std::string& word = arg(i);
        std::string key, value;
        // Tested before split_option because it is a bare word without a value.
        if (word == "running") {
            app.running_at_boot = true;
        } else if (!split_option(word, key, value)) {
            return fail("app: unknown word \"" + word + "\"");
        } else if (key == "frame") {
            auto frame = m_values.rect(value, "frame");
            if (!frame) return false;
            app.scene_frame = *frame;
        } else if (key == "orientation") {
            auto orientation = m_values.integer(value, "orientation", 1, 4);
            if (!orientation) return false;
            app.interface_orientation = *orientation;
        } else if (key == "layers") {
            auto kinds = m_values.layer_list(value);
            if (!kinds) return false;
            app.layers = *kinds;
        } else if (key == "medusa") {
            if (value != "yes" && value != "no") return fail("app: medusa= takes yes or no, not \"" + value + "\"");
            app.medusa_capable = value == "yes";
        } else if (key == "launch") {
            auto delay = m_values.seconds(value, "launch time", max_wait_seconds, true);
            if (!delay) return false;
            // Seconds become whole nanoseconds, rounded to the nearest: 1.5 gives 1,500,000,000.
            // The largest accepted delay, a day, is 86,400,000,000,000 and fits easily.
            app.launch_delay_ns = static_cast<std::uint64_t>(std::llround(*delay * 1e9));
        } else if (key == "shortcuts") {
            // "none" clears the titles altogether, while a value holding only commas sets a list
            // that is empty. Empty entries are dropped, so "A,,B" gives two titles.
            if (value == "none") {
                app.shortcut_titles.reset();
            } else {
                std::vector<std::string> titles;
                for (const std::string& title : split_commas(value))
                    if (!title.empty()) titles.push_back(title);
                app.shortcut_titles = titles;
            }
        } else {
            return fail("app: unknown option \"" + key + "=\"");
        }
    }
    return true;
}

bool LineParser::parse_expect() {
    // The value is JSON, taken from the line as written: it may hold spaces and
    // quotes of its own.
    std::string_view rest = m_line.substr(m_words[0].offset + m_words[0].text.size());
    // The first "==" divides path from value. A later one belongs to the value, as in `expect a ==
    // "x == y"`.
    std::size_t eq = rest.find("==");
    if (eq == std::string_view::npos) return fail("expect: expected `expect PATH == VALUE`");
    std::string path = trim(rest.substr(0, eq));
    if (path.empty()) return fail("expect: the path is missing before ==");
    // The path was trimmed already, so a blank found here lies inside it, as in `expect a b == 1`.
    if (path.find_first_of(" \t") != std::string::npos) return fail("expect: the path \"" + path + "\" holds a space");
    std::string_view value_text = rest.substr(eq + 2);
    std::size_t start = value_text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return fail("expect: the value is missing after ==");
    value_text = value_text.substr(start);
    // Reads one JSON value from the front and reports how much text it used, which lets a comment
    // follow on the same line.
    json::ParseResult parsed = json::parse_prefix(value_text);
    if (!parsed.value) return fail("expect: the value is not JSON: " + parsed.error);
    std::string_view after = value_text.substr(parsed.consumed);
    // What is left over must be nothing or start with '#'. Without this check `expect a == 3 4`
    // would pass as a test for 3.
    if (!after.empty() && after[0] != '#') return fail("expect: unexpected text after the value: \"" + trim(after) + "\"");
    m_command.name = path;
    m_command.expected = std::move(*parsed.value);
    // Keeps the value as the scenario spelled it, next to the parsed form. It is cut from
    // value_text, so moving the parsed value out just before does not affect it.
    m_command.expected_text = trim(value_text.substr(0, parsed.consumed));
    return true;
}

// Handles button, title and stretch, which all begin with a window number and an action. On entry
// title_tap stands for any title line and stretch_drag for any stretch line; the action word then
// settles the final verb.
bool LineParser::parse_window_verb() {
    const char* usage = m_command.verb == Verb::button ? "button N close|min|max"
                        : m_command.verb == Verb::title_tap ? "title N tap | title N drag DX DY [STEPS]"
                                                             : "stretch N drag DX DY [STEPS] | stretch N doubletap";
    // Both the number and the action are read below, so two arguments are the least that each form
    // needs.
    if (count() < 2) return fail(verb_word() + ": expected `" + usage + "`");
    auto window = m_values.integer(arg(0), "window number", 0, 1'000'000);
    if (!window) return false;
    m_command.window = *window;
    const std::string& what = arg(1);
    if (m_command.verb == Verb::button) {
        if (count() != 2) return fail("button: expected `" + std::string(usage) + "`");
        if (what == "close") m_command.part = WindowPart::close;
        else if (what == "min") m_command.part = WindowPart::min;
        else if (what == "max") m_command.part = WindowPart::max;
        else return fail("button: unknown button \"" + what + "\" (close, min or max)");
        return true;
    }
    // Taken before the verb is rewritten. Later code relies on this flag to know which first word
    // the line had.
    bool title = m_command.verb == Verb::title_tap;
    // Each word has its own tapping action: `title 0 doubletap` and `stretch 0 tap` match neither
    // this test nor drag, and are refused as unknown actions.
    if (what == (title ? "tap" : "doubletap")) {
        if (count() != 2) return fail(verb_word() + ": expected `" + usage + "`");
        m_command.verb = title ? Verb::title_tap : Verb::stretch_doubletap;
        return true;
    }
    if (what != "drag") return fail(verb_word() + ": unknown action \"" + what + "\"; expected `" + usage + "`");
    // The window number and the word drag count too, so DX and DY make four and STEPS a fifth.
    // `title 0 drag 40 12 8` moves by (40, 12) in 8 steps.
    if (count() != 4 && count() != 5) return fail(verb_word() + ": expected `" + usage + "`");
    m_command.verb = title ? Verb::title_drag : Verb::stretch_drag;
    if (!point(2, m_command.to, "the distance")) return false;
    if (count() == 5) {
        auto steps = m_values.integer(arg(4), "steps", 1, max_drag_steps);
        if (!steps) return false;
        m_command.steps = *steps;
    }
    return true;
}

// Each case checks its count before touching arguments, and stores into the fields its verb uses.
// Fields for optional arguments that are absent keep the value the command came with, unless the
// case sets a default. On failure the command may be partly filled and should not be run.
bool LineParser::parse() {
    Command& c = m_command;
    switch (c.verb) {
    case Verb::os: {
        if (!arity(1, 1, "os MAJOR.MINOR[.PATCH]")) return false;
        auto version = device::parse_os_version(arg(0));
        // A bare major number such as "15" is refused even if the version parser takes it, because
        // the scenario format asks for at least major.minor.
        if (!version || arg(0).find('.') == std::string::npos)
            return fail("os: bad version \"" + arg(0) + "\" (major.minor or major.minor.patch, e.g. 15.0)");
        c.os = *version;
        return true;
    }
    case Verb::idiom:
        if (!arity(1, 1, "idiom phone|pad")) return false;
        if (arg(0) == "phone") c.idiom = 0;
        else if (arg(0) == "pad") c.idiom = 1;
        else return fail("idiom: unknown idiom \"" + arg(0) + "\" (phone or pad)");
        return true;
    case Verb::screen: {
        if (!arity(1, 1, "screen WxH")) return false;
        // Splits at the first 'x': "390x844" gives 390 and 844. A second 'x' ends up in the height
        // text, where it has to get past the number reader.
        std::size_t x = arg(0).find('x');
        if (x == std::string::npos) return fail("screen: expected WxH in points, e.g. 390x844, not \"" + arg(0) + "\"");
        auto w = m_values.number(arg(0).substr(0, x), "the screen width");
        if (!w) return false;
        auto h = m_values.number(arg(0).substr(x + 1), "the screen height");
        if (!h) return false;
        if (*w <= 0 || *h <= 0 || *w > 10'000 || *h > 10'000)
            return fail("screen: " + arg(0) + " is out of range (1 to 10000 points a side)");
        c.screen = CGSize{*w, *h};
        return true;
    }
    case Verb::app:
        return parse_app();
    case Verb::file: {
        if (!arity(2, 2, "file DEVICE_PATH HOST_PATH")) return false;
        if (!device_path(0)) return false;
        if (arg(1).empty()) return fail("file: the host path is empty");
        std::filesystem::path host(arg(1));
        // A relative path is taken from the scenario's folder, not from the working directory.
        // With the folder /s/run, "../img/a.png" becomes /s/img/a.png. The dots are resolved in
        // the text, without looking at the disk.
        c.host_path = (host.is_absolute() ? host : m_folder / host).lexically_normal().string();
        return true;
    }
    case Verb::remove:
        if (!arity(1, 1, "remove DEVICE_PATH")) return false;
        return device_path(0);
    case Verb::without_class:
        if (!arity(1, 1, "without-class NAME")) return false;
        if (!identifier(0, "class name")) return false;
        // The name must be one the springboard lists, so a misspelt class stops the scenario here
        // instead of silently having no effect.
        for (const std::string& name : springboard::platform_class_names())
            if (name == arg(0)) return true;
        return fail("without-class: \"" + arg(0) + "\" is not a class of the home screen");
    case Verb::keepalive:
    case Verb::boot:
    case Verb::switcher:
    case Verb::home:
        // These verbs take no arguments, so the command word is its own usage text. The temporary
        // string behind c_str() lives until arity returns, which is long enough for the message to
        // be built.
        return arity(0, 0, verb_word().c_str());
    case Verb::wait: {
        if (!arity(1, 1, "wait SECONDS")) return false;
        auto value = m_values.seconds(arg(0), "the wait", max_wait_seconds, true);
        if (!value) return false;
        c.seconds = *value;
        return true;
    }
    // All lines beginning with touch arrive under this verb, and the phase word picks the final
    // one.
    case Verb::touch_down: {
        if (count() < 1) return fail("touch: expected `touch down X Y`, `touch move X Y` or `touch up`");
        if (arg(0) == "up") {
            c.verb = Verb::touch_up;
            return arity(1, 1, "touch up");
        }
        if (arg(0) != "down" && arg(0) != "move")
            return fail("touch: unknown phase \"" + arg(0) + "\" (down, move or up)");
        c.verb = arg(0) == "down" ? Verb::touch_down : Verb::touch_move;
        // The phase word is one of the three arguments, which is why the point starts at argument
        // 1.
        if (!arity(3, 3, arg(0) == "down" ? "touch down X Y" : "touch move X Y")) return false;
        return point(1, c.point, "the touch point");
    }
    case Verb::tap:
    case Verb::doubletap:
        if (!arity(2, 2, c.verb == Verb::tap ? "tap X Y" : "doubletap X Y")) return false;
        return point(0, c.point, "the touch point");
    case Verb::longpress: {
        if (!arity(2, 3, "longpress X Y [SECONDS]")) return false;
        if (!point(0, c.point, "the touch point")) return false;
        // The default goes in first and a third argument replaces it. Unlike a wait, a hold of
        // zero is refused.
        c.seconds = default_long_press_seconds;
        if (count() == 3) {
            auto hold = m_values.seconds(arg(2), "the hold", max_hold_seconds, false);
            if (!hold) return false;
            c.seconds = *hold;
        }
        return true;
    }
    case Verb::drag: {
        if (!arity(4, 5, "drag X1 Y1 X2 Y2 [STEPS]")) return false;
        // The two points use arguments 0 to 3: `drag 10 20 110 220 5` runs from (10, 20) to (110,
        // 220) in 5 steps. If the start is bad the end is not read.
        if (!point(0, c.point, "the start point") || !point(2, c.to, "the end point")) return false;
        if (count() == 5) {
            auto steps = m_values.integer(arg(4), "steps", 1, max_drag_steps);
            if (!steps) return false;
            c.steps = *steps;
        }
        return true;
    }
    case Verb::longpress_card: {
        if (!arity(1, 2, "longpress-card ID [SECONDS]")) return false;
        if (!identifier(0, "app identifier")) return false;
        // Works as for longpress, but the hold is argument 1 because an identifier takes the place
        // of the two coordinates.
        c.seconds = default_long_press_seconds;
        if (count() == 2) {
            auto hold = m_values.seconds(arg(1), "the hold", max_hold_seconds, false);
            if (!hold) return false;
            c.seconds = *hold;
        }
        return true;
    }
    case Verb::quickaction:
        if (!arity(1, 2, "quickaction ID [TITLE]")) return false;
        if (!identifier(0, "app identifier")) return false;
        // The count decides, not the text: a title given as an empty string stays empty and does
        // not bring in the default.
        c.title = count() == 2 ? arg(1) : "Vantric2";
        return true;
    case Verb::button:
    case Verb::title_tap:
    case Verb::stretch_drag:
        return parse_window_verb();
    case Verb::orientation: {
        if (!arity(1, 1, "orientation N")) return false;
        // Device orientations run from 0 to 6, including unknown and the two flat positions.
        auto value = m_values.integer(arg(0), "device orientation", 0, 6);
        if (!value) return false;
        c.orientation = *value;
        return true;
    }
    case Verb::statusbar: {
        if (!arity(1, 1, "statusbar N")) return false;
        // Lands in the same field as the device orientation but uses the interface numbering, 1 to
        // 4. The verb tells which scale applies, and the two disagree on the landscape sides.
        auto value = m_values.integer(arg(0), "status-bar orientation", 1, 4);
        if (!value) return false;
        c.orientation = *value;
        return true;
    }
    case Verb::layers: {
        if (!arity(2, 2, "layers ID KINDS")) return false;
        if (!identifier(0, "identifier")) return false;
        auto kinds = m_values.layer_list(arg(1));
        if (!kinds) return false;
        c.layers = *kinds;
        return true;
    }
    case Verb::scene: {
        // At least one option is required, as a scene line with only an identifier would change
        // nothing. If an option is repeated, the last one counts.
        if (!arity(2, 3, "scene ID [frame=X,Y,W,H] [orientation=N]")) return false;
        if (!identifier(0, "identifier")) return false;
        for (std::size_t i = 1; i < count(); ++i) {
            std::string key, value;
            if (!split_option(arg(i), key, value)) return fail("scene: unknown word \"" + arg(i) + "\"");
            if (key == "frame") {
                auto frame = m_values.rect(value, "frame");
                if (!frame) return false;
                c.frame = *frame;
            } else if (key == "orientation") {
                auto orientation = m_values.integer(value, "orientation", 1, 4);
                if (!orientation) return false;
                c.scene_orientation = *orientation;
            } else {
                return fail("scene: unknown option \"" + key + "=\"");
            }
        }
        return true;
    }
    case Verb::launch:
        if (!arity(1, 2, "launch ID [suspended]")) return false;
        if (!identifier(0, "app identifier")) return false;
        if (count() == 2) {
            if (arg(1) != "suspended") return fail("launch: unknown word \"" + arg(1) + "\"");
            c.suspended = true;
        }
        return true;
    case Verb::terminate:
        if (!arity(1, 1, "terminate ID")) return false;
        return identifier(0, "app identifier");
    case Verb::state:
    case Verb::tree:
        if (!arity(0, 1, c.verb == Verb::state ? "state [FILE]" : "tree [FILE]")) return false;
        // An omitted file name leaves the command's name untouched, whereas one written as an
        // empty string is an error.
        if (count() == 1) return identifier(0, "file name");
        return true;
    case Verb::screenshot: {
        if (!arity(1, 2, "screenshot FILE.png [scale=N]")) return false;
        if (!identifier(0, "file name")) return false;
        if (count() == 2) {
            std::string key, value;
            // The key is compared only after the split succeeded, so a bare word and an option
            // other than scale end in the same message.
            if (!split_option(arg(1), key, value) || key != "scale")
                return fail("screenshot: unknown word \"" + arg(1) + "\" (scale=N)");
            auto scale = m_values.number(value, "the scale");
            if (!scale) return false;
            // The allowed range belongs to the screenshot module, which returns the reason when it
            // rejects a scale.
            if (auto problem = screenshot::scale_problem(*scale)) return fail("screenshot: " + *problem);
            c.scale = *scale;
        }
        return true;
    }
    case Verb::expect:
        return parse_expect();
    case Verb::step:
        if (!arity(1, 1, "step \"TEXT\"")) return false;
        // Stored directly and not through identifier, so a step's text may be empty.
        c.name = arg(0);
        return true;
    case Verb::touch_move:
    case Verb::touch_up:
    case Verb::title_drag:
    case Verb::stretch_doubletap:
        break;  // reached through their first word
    }
    // Reached when a command starts out with a verb that parsing itself assigns, such as touch_up.
    // The switch has no default label, which lets a compiler that checks enum switches point out a
    // new verb without a case.
    return fail("internal: unhandled command");
}

}  // namespace

// Expects command.verb to be set from the line's first word, and words to hold at least that word.
// The error pointer must be valid, though it is written only on failure.
bool parse_arguments(Command& command, const std::vector<Word>& words, std::string_view line,
                     const std::filesystem::path& folder, std::string* error) {
    LineParser parser(command, words, line, folder);
    if (parser.parse()) return true;
    *error = parser.error();
    return false;
}

}  // namespace sim::scenario
