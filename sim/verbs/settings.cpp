/*
 * Reads the lines that describe a device and applies them when they run. Most run halves only
 * write a field of the Session's config, while `file` and `remove` change the device root at once
 * and can fail there. Nothing here checks that a setting comes before the boot: the scenario
 * parser has done so from the verb table. The parse halves catch what the text alone can show, so
 * that a bad value stops the scenario before its first line runs.
 */
#include "verbs/settings.h"

#include <cmath>

#include "runner/device_root.h"
#include "scenario/nearest_word.h"
#include "platform/root_directory.h"
#include "runner/session.h"
#include "scenario/tokenizer.h"

namespace sim::verbs::settings {
namespace {

using runner::Session;
using scenario::Arguments;
using scenario::Command;

bool parse_os(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "os MAJOR.MINOR[.PATCH]")) return false;
    auto version = device::parse_os_version(a.arg(0));
    // The dot is asked for separately, so a bare "15" is refused whatever parse_os_version makes
    // of it.
    if (!version || a.arg(0).find('.') == std::string::npos)
        return a.fail("os: bad version \"" + a.arg(0) + "\" (major.minor or major.minor.patch, e.g. 15.0)");
    // A second check with its own message: a well-formed version such as 11.0 is out of range, not
    // badly written.
    if (!scenario::os_in_range(*version))
        return a.fail("os: " + a.arg(0) + " is out of range (12.0 to 99.99.99)");
    c.os = *version;
    return true;
}

// The words become the numbers that the config holds: 0 for phone, 1 for pad.
bool parse_idiom(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "idiom phone|pad")) return false;
    if (a.arg(0) == "phone") c.idiom = 0;
    else if (a.arg(0) == "pad") c.idiom = 1;
    else return a.fail("idiom: unknown idiom \"" + a.arg(0) + "\" (phone or pad)");
    return true;
}

bool parse_only(Arguments& a, Command& c) {
    std::string error;
    // Works on the raw rest of the line, not on split words, so the comment has to be stripped
    // here.
    auto conditions = scenario::parse_conditions(scenario::strip_comment(a.rest()), &error);
    if (!conditions) return a.fail("only: " + error);
    c.conditions = std::move(*conditions);
    return true;
}

bool parse_screen(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "screen WxH")) return false;
    const std::string& size = a.arg(0);
    // Splits at the first 'x': "390x844" gives "390" and "844". The whole remainder goes to the
    // height, so more text behind it is not silently dropped.
    std::size_t x = size.find('x');
    if (x == std::string::npos) return a.fail("screen: expected WxH in points, e.g. 390x844, not \"" + size + "\"");
    auto w = a.values().number(size.substr(0, x), "the screen width");
    if (!w) return false;
    auto h = a.values().number(size.substr(x + 1), "the screen height");
    if (!h) return false;
    // Checked after both numbers are read, so the message can quote the size as it was written.
    // The bounds themselves are allowed.
    if (*w < 1 || *h < 1 || *w > scenario::max_extent || *h > scenario::max_extent)
        return a.fail("screen: " + size + " is out of range (1 to 10000 points a side)");
    c.screen = CGSize{*w, *h};
    return true;
}

// One `key=value` word of an app line.
bool parse_app_option(Arguments& a, springboard::AppConfig& app, const std::string& key, const std::string& value) {
    // Stores one option in the app and returns false with the message set when its value is bad. A
    // key that appears twice simply overwrites the earlier value.
    scenario::ValueReader& values = a.values();
    if (key == "frame") {
        auto frame = values.rect(value, "frame");
        if (!frame) return false;
        app.scene_frame = *frame;
    } else if (key == "orientation") {
        auto orientation = values.integer(value, "orientation", 1, 4);
        if (!orientation) return false;
        app.interface_orientation = *orientation;
    } else if (key == "layers") {
        auto kinds = values.layer_list(value);
        if (!kinds) return false;
        app.layers = *kinds;
    } else if (key == "medusa") {
        if (value != "yes" && value != "no") return a.fail("app: medusa= takes yes or no, not \"" + value + "\"");
        app.medusa_capable = value == "yes";
    } else if (key == "launch") {
        auto delay = values.seconds(value, "launch time", scenario::max_wait_seconds, true);
        if (!delay) return false;
        // Seconds become whole nanoseconds, 1.5 giving 1500000000. Rounding matters because a
        // product just below a whole number would lose a nanosecond if it were cut off.
        app.launch_delay_ns = static_cast<std::uint64_t>(std::llround(*delay * 1e9));
    } else if (key == "shortcuts") {
        // "none" clears the optional, which is not the same as an empty list: `shortcuts=,` has
        // only empty titles, they are dropped, and a list with no entries is stored.
        if (value == "none") {
            app.shortcut_titles.reset();
        } else {
            std::vector<std::string> titles;
            for (const std::string& title : scenario::split_commas(value))
                if (!title.empty()) titles.push_back(title);
            app.shortcut_titles = titles;
        }
    } else {
        // Used only for the suggestion, so a new branch above needs its key added here as well.
        // The '=' is part of each entry so that the suggestion reads as it would be typed.
        static constexpr std::string_view keys[] = {"frame=", "orientation=", "layers=", "medusa=", "launch=", "shortcuts="};
        return a.fail("app: unknown option \"" + key + "=\"" + scenario::did_you_mean(key + "=", keys));
    }
    return true;
}

bool parse_app(Arguments& a, Command& c) {
    // Tests the count itself instead of using arity(), as the number of options is left open.
    if (a.count() < 2) return a.fail("app: expected `app ID \"Name\" [running] [frame=X,Y,W,H] [orientation=N] ...`");
    // A reference into the command, so whatever is read below lands there directly.
    springboard::AppConfig& app = c.app;
    app.bundle_identifier = a.arg(0);
    app.display_name = a.arg(1);
    if (app.bundle_identifier.empty()) return a.fail("app: the identifier is empty");
    for (std::size_t i = 2; i < a.count(); ++i) {
        const std::string& word = a.arg(i);
        std::string key, value;
        // `running` is the one word without a value and has to be tested before split_option,
        // which would reject it.
        if (word == "running") app.running_at_boot = true;
        else if (!scenario::split_option(word, key, value)) return a.fail("app: unknown word \"" + word + "\"");
        else if (!parse_app_option(a, app, key, value)) return false;
    }
    return true;
}

// Refuses a second app with the same identifier. The parser calls it before the new command is
// appended, so the command never meets itself in the list. The error is reported at the later line
// and names the earlier one.
std::optional<std::string> admit_app(const Command& c, const scenario::Scenario& before) {
    for (const Command& earlier : before.commands)
        if (earlier.verb == scenario::Verb::app && earlier.app.bundle_identifier == c.app.bundle_identifier)
            return "app " + c.app.bundle_identifier + " is already installed (line " + std::to_string(earlier.line) + ")";
    return std::nullopt;
}

// A device path a scenario may change: the root's marker is the simulator's.
bool changeable_device_path(Arguments& a, Command& c) {
    if (!a.device_path(0, c.device_path)) return false;
    // Normalised first ("/./.vantric-sim-device" names it too); the device root
    // refuses it by where the path leads as well.
    std::string relative = device::relative_device_path(c.device_path).value_or("");
    // Compares only the first part of the path, so the marker and whatever is written below it are
    // refused, while the same name deeper in the tree is not.
    if (relative.substr(0, relative.find('/')) == runner::device_root_marker)
        return a.fail(a.verb_word() + ": " + c.device_path + " is the simulator's mark of a device root it filled");
    return true;
}

bool parse_file(Arguments& a, Command& c) {
    if (!a.arity(2, 2, "file DEVICE_PATH HOST_PATH")) return false;
    // The device path is checked first; when it is refused the host path is not looked at and the
    // first message stands.
    return changeable_device_path(a, c) && a.host_path(1, c.host_path);
}

bool parse_remove(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "remove DEVICE_PATH")) return false;
    return changeable_device_path(a, c);
}

bool parse_without_class(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "without-class NAME")) return false;
    if (!a.identifier(0, "class name", c.name)) return false;
    // Checked against the known names at parse time, since a misspelt class would otherwise be put
    // in the set and change nothing.
    for (const std::string& name : springboard::platform_class_names())
        if (name == c.name) return true;
    return a.fail("without-class: \"" + c.name + "\" is not a class of the home screen");
}

}  // namespace

const Handlers os{
    .parse = parse_os,
    .run =
        [](Session& s, const Command& c) {
            // Later `os` lines overwrite earlier ones, so the last before the boot counts.
            s.config().os_version = c.os;
            return true;
        },
};

const Handlers idiom{
    .parse = parse_idiom,
    .run =
        [](Session& s, const Command& c) {
            s.config().idiom = c.idiom;
            return true;
        },
};

// The runner weighs the conditions before any line runs (scenario/system.h).
const Handlers only{
    .parse = parse_only,
    .run = [](Session&, const Command&) { return true; },
};

const Handlers screen{
    .parse = parse_screen,
    .run =
        [](Session& s, const Command& c) {
            s.config().screen_size = c.screen;
            return true;
        },
};

const Handlers app{
    .parse = parse_app,
    .admit = admit_app,
    .run =
        [](Session& s, const Command& c) {
            // Appends a copy, so the config lists the apps in the order of their lines; admit_app
            // has already kept out duplicates.
            s.config().apps.push_back(c.app);
            return true;
        },
};

const Handlers file{
    .parse = parse_file,
    .run =
        [](Session& s, const Command& c) {
            // Acts on the device root at once. Problems such as a missing host file show only
            // here, so this line can fail during the run although it parsed well.
            if (auto problem = s.root().add_file(c.device_path, c.host_path, s.libraries())) return s.fail(c, "file: " + *problem);
            return true;
        },
};

const Handlers remove{
    .parse = parse_remove,
    .run =
        [](Session& s, const Command& c) {
            // Works in line order with `file`: a path removed here can be filled again by a later
            // line.
            if (auto problem = s.root().remove(c.device_path)) return s.fail(c, "remove: " + *problem);
            return true;
        },
};

const Handlers without_class{
    .parse = parse_without_class,
    .run =
        [](Session& s, const Command& c) {
            // A set, so naming the same class twice has no further effect.
            s.config().absent_classes.insert(c.name);
            return true;
        },
};

const Handlers keepalive{
    .parse = parse_no_arguments,
    .run =
        [](Session& s, const Command&) {
            s.config().keep_alive_manager = true;
            return true;
        },
};

// The checked word itself is kept in c.name. As parsing lets only "on" and "off" through, the run
// half needs to compare with "on" alone. It asks the Session to switch and returns its answer,
// where most settings just write a field.
const Handlers safe_mode{
    .parse =
        [](Arguments& a, Command& c) {
            if (!a.arity(1, 1, "safe-mode on|off")) return false;
            if (a.arg(0) != "on" && a.arg(0) != "off") return a.fail("safe-mode: \"" + a.arg(0) + "\" is neither on nor off");
            c.name = a.arg(0);
            return true;
        },
    .run = [](Session& s, const Command& c) { return s.set_safe_mode(c, c.name == "on"); },
};

// Hands the command to the Session along with the request to boot, and the line succeeds or fails
// with that boot.
const Handlers boot{
    .parse = parse_no_arguments,
    .run = [](Session& s, const Command& c) { return s.boot(&c); },
    .tell = [](const Command&) { return std::string("boot"); },
};

// On a running device the process ends and the supervisor boots the next one from
// this line, which then boots it; after a crash it boots here.
const Handlers reboot{
    .parse = parse_no_arguments,
    .run = [](Session& s, const Command& c) { return s.booted() ? s.ask_reboot(c) : s.boot(&c); },
    .tell = [](const Command&) { return std::string("reboot"); },
};

}  // namespace sim::verbs::settings
