/*
 * Defines the commands for the home screen and the system around it, each as a record of three
 * functions. `parse` checks the words of a line and fills a `Command`; later `tell` puts that
 * command into words and `run` carries it out, so the `Command` is all that passes between them.
 * `longpress-card` and `quickaction` act as a finger would, through `s.person()` at a point looked
 * up on the screen, while the others call `springboard` directly. `scene` and `layers` share
 * `scene_for` to turn the given name into a scene.
 */
#include "verbs/home_screen.h"

#include "json/json_writer.h"
#include "runner/session.h"
#include "runner/targets.h"
#include "runner/words.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"

namespace sim::verbs::home_screen {
namespace {

using runner::app_name;
using runner::device_orientation_name;
using runner::interface_orientation_name;
using runner::Session;
using runner::Target;
using scenario::Arguments;
using scenario::Command;

// The default is stored before `hold` is called, since that call is made even when the line has no
// second word.
bool parse_longpress_card(Arguments& a, Command& c) {
    if (!a.arity(1, 2, "longpress-card ID [SECONDS]")) return false;
    if (!a.identifier(0, "app identifier", c.name)) return false;
    c.seconds = scenario::default_long_press_seconds;
    return a.hold(1, c.seconds);
}

// The title is kept as text only; whether the menu has such a row is found out in
// `run_quickaction`, once the menu is open.
bool parse_quickaction(Arguments& a, Command& c) {
    if (!a.arity(1, 2, "quickaction ID [TITLE]")) return false;
    if (!a.identifier(0, "app identifier", c.name)) return false;
    c.title = a.count() == 2 ? a.arg(1) : "Vantric2";
    return true;
}

// Stores into the same field as `statusbar` but with a wider range, 0 to 6 against 1 to 4, so each
// verb's `tell` must use its own naming function.
bool parse_orientation(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "orientation N")) return false;
    auto value = a.values().integer(a.arg(0), "device orientation", 0, 6);
    if (!value) return false;
    c.orientation = *value;
    return true;
}

bool parse_statusbar(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "statusbar N")) return false;
    auto value = a.values().integer(a.arg(0), "status-bar orientation", 1, 4);
    if (!value) return false;
    c.orientation = *value;
    return true;
}

bool parse_layers(Arguments& a, Command& c) {
    if (!a.arity(2, 2, "layers ID KINDS")) return false;
    if (!a.identifier(0, "identifier", c.name)) return false;
    auto kinds = a.values().layer_list(a.arg(1));
    if (!kinds) return false;
    c.layers = *kinds;
    return true;
}

// The lower arity of 2 demands at least one option, so a `scene` line that would change nothing is
// refused.
bool parse_scene(Arguments& a, Command& c) {
    if (!a.arity(2, 3, "scene ID [frame=X,Y,W,H] [orientation=N]")) return false;
    if (!a.identifier(0, "identifier", c.name)) return false;
    // Options may come in either order, and a repeated key keeps its last value. An option that is
    // not given leaves its field unset: "scene ID orientation=3" fills `scene_orientation` alone,
    // and `run_scene` then leaves the frame as it is.
    for (std::size_t i = 1; i < a.count(); ++i) {
        std::string key, value;
        if (!scenario::split_option(a.arg(i), key, value)) return a.fail("scene: unknown word \"" + a.arg(i) + "\"");
        if (key == "frame") {
            auto frame = a.values().rect(value, "frame");
            if (!frame) return false;
            c.frame = *frame;
        } else if (key == "orientation") {
            auto orientation = a.values().integer(value, "orientation", 1, 4);
            if (!orientation) return false;
            c.scene_orientation = *orientation;
        } else {
            return a.fail("scene: unknown option \"" + key + "=\"");
        }
    }
    return true;
}

bool parse_launch(Arguments& a, Command& c) {
    if (!a.arity(1, 2, "launch ID [suspended]")) return false;
    if (!a.identifier(0, "app identifier", c.name)) return false;
    if (a.count() == 2) {
        // Any second word but the exact "suspended" is an error, so a misspelling cannot turn into
        // an ordinary launch.
        if (a.arg(1) != "suspended") return a.fail("launch: unknown word \"" + a.arg(1) + "\"");
        c.suspended = true;
    }
    return true;
}

bool parse_terminate(Arguments& a, Command& c) {
    if (!a.arity(1, 1, "terminate ID")) return false;
    return a.identifier(0, "app identifier", c.name);
}

// The scene an app or scene identifier names: the scene itself, else the app's
// default scene; reported when there is neither.
std::optional<std::string> scene_for(Session& s, const Command& c) {
    // An exact scene identifier wins over the app reading of the same name. The default identifier
    // is only derived from the name, so it too is looked up before it is returned.
    if (springboard::scene(c.name)) return c.name;
    std::string fallback = springboard::default_scene_identifier(c.name);
    if (springboard::scene(fallback)) return fallback;
    std::string names;
    // Lists the scenes that exist now, so that the message shows what the line could have named.
    for (const auto& scene : springboard::scenes()) names += (names.empty() ? "" : ", ") + scene.identifier;
    s.fail(c, runner::command_word(c) + ": no scene for " + c.name + " (scenes: " + (names.empty() ? "none" : names) + ")");
    return std::nullopt;
}

// Works in two touches with a check between them: long press on the icon, confirm the menu, then
// tap the row. The row's point can be asked for only after the press, because the menu is not on
// screen before it.
bool run_quickaction(Session& s, const Command& c) {
    if (springboard::switcher_visible())
        return s.fail(c, "quickaction: the app switcher covers the home screen (`home` first)");
    Target icon = runner::icon_point(c.name);
    if (!icon.point) return s.fail(c, "quickaction: " + icon.error);
    if (auto problem = s.person().long_press(*icon.point, scenario::default_long_press_seconds))
        return s.fail(c, "quickaction: " + *problem);
    // A press that was delivered does not prove that a menu came up, and an open menu could belong
    // to another app; both are checked before a row is tapped.
    if (!springboard::quick_action_menu_visible() || springboard::quick_action_menu_bundle_identifier() != c.name)
        return s.fail(c, "quickaction: the long press on the " + app_name(c.name) + " icon opened no quick-action menu");
    Target row = runner::menu_row_point(c.title);
    if (!row.point) {
        // Puts the menu away when the title is not in it, so that this failure does not leave it
        // open for the next command.
        springboard::close_quick_action_menu();
        return s.fail(c, "quickaction: " + row.error);
    }
    // The outcome of the tap is the outcome of the command; what the chosen action then does is
    // not checked here.
    return s.refused(c, s.person().tap(*row.point));
}

// The frame is applied before the orientation and is not put back, so a refused orientation leaves
// the new frame in place.
bool run_scene(Session& s, const Command& c) {
    auto id = scene_for(s, c);
    if (!id) return false;
    if (c.frame && !springboard::set_scene_frame(*id, *c.frame)) return s.fail(c, "scene: the frame was refused");
    if (c.scene_orientation && !springboard::set_scene_orientation(*id, *c.scene_orientation))
        return s.fail(c, "scene: the orientation was refused");
    return true;
}

// Reads only the command, because the words are asked for before `run`: they say what was
// requested, not what came of it. With both options the text ends in the frame and then the
// orientation, the order in which `run_scene` applies them.
std::string tell_scene(const Command& c) {
    std::string words = "the system changes the scene of " + app_name(c.name) + ":";
    if (c.frame) words += " frame " + runner::rect_words(*c.frame);
    if (c.scene_orientation) words += std::string(" orientation ") + interface_orientation_name(*c.scene_orientation);
    return words;
}

}  // namespace

const Handlers switcher{
    .parse = parse_no_arguments,
    .run =
        [](Session& s, const Command& c) {
            // A switcher that is already showing counts as done, so repeating the command is
            // harmless; only a failed opening is an error.
            if (!springboard::switcher_visible() && !springboard::open_switcher())
                return s.fail(c, "switcher: the app switcher cannot open (its classes are absent on this device)");
            return true;
        },
    .tell = [](const Command&) { return std::string("open the app switcher"); },
};

// Looks at no result, so `home` succeeds whatever was showing, and it can follow any command to
// clear the menu and the switcher.
const Handlers home{
    .parse = parse_no_arguments,
    .run =
        [](Session&, const Command&) {
            springboard::close_quick_action_menu();
            springboard::close_switcher();
            return true;
        },
    .tell = [](const Command&) { return std::string("go home"); },
};

const Handlers longpress_card{
    .parse = parse_longpress_card,
    .run =
        [](Session& s, const Command& c) {
            // The point is looked up at run time, not while parsing, because it depends on where
            // the card is at that moment. A card that cannot be found ends the command before any
            // touch is sent.
            Target target = runner::card_point(c.name);
            if (!target.point) return s.fail(c, "longpress-card: " + target.error);
            return s.refused(c, s.person().long_press(*target.point, c.seconds));
        },
    .tell = [](const Command& c) { return "long press on the " + app_name(c.name) + " card"; },
};

const Handlers quickaction{
    .parse = parse_quickaction,
    .run = run_quickaction,
    .tell =
        [](const Command& c) {
            return "quick action " + json::quote(c.title) + " on the " + app_name(c.name) + " icon";
        },
};

// Cannot fail once parsed: the number was held to its range in `parse_orientation`, and
// `turn_device` gives no answer that is checked.
const Handlers orientation{
    .parse = parse_orientation,
    .run =
        [](Session&, const Command& c) {
            springboard::turn_device(c.orientation);
            return true;
        },
    .tell =
        [](const Command& c) {
            return "turn the device to " + std::string(device_orientation_name(c.orientation)) + " (" +
                   std::to_string(c.orientation) + ")";
        },
};

// Uses a call of its own instead of `turn_device`, so a scenario can move the status bar as a
// separate step from the device.
const Handlers statusbar{
    .parse = parse_statusbar,
    .run =
        [](Session&, const Command& c) {
            springboard::set_status_bar_orientation(c.orientation);
            return true;
        },
    .tell =
        [](const Command& c) {
            return "the status bar turns to " + std::string(interface_orientation_name(c.orientation)) + " (" +
                   std::to_string(c.orientation) + ")";
        },
};

const Handlers layers{
    .parse = parse_layers,
    .run =
        [](Session& s, const Command& c) {
            auto id = scene_for(s, c);
            if (!id) return false;
            // The message names the resolved scene, which differs from the word on the line when
            // an app identifier led to its default scene.
            if (!springboard::set_scene_layers(*id, c.layers))
                return s.fail(c, "layers: the scene " + *id + " refused the layers");
            return true;
        },
    .tell =
        [](const Command& c) {
            return "the system sets the layers of " + app_name(c.name) + " to " + runner::layer_words(c.layers);
        },
};

const Handlers scene{
    .parse = parse_scene,
    .run = run_scene,
    .tell = tell_scene,
};

// The `suspended` flag goes straight to `launch_app` and also picks the wording: "launch X in the
// background" with it, "open X" without.
const Handlers launch{
    .parse = parse_launch,
    .run =
        [](Session& s, const Command& c) {
            if (!springboard::launch_app(c.name, c.suspended)) return s.fail(c, "launch: " + c.name + " is not installed");
            return true;
        },
    .tell =
        [](const Command& c) {
            return std::string(c.suspended ? "launch " : "open ") + app_name(c.name) +
                   (c.suspended ? " in the background" : "");
        },
};

const Handlers terminate{
    .parse = parse_terminate,
    .run =
        [](Session& s, const Command& c) {
            // One false answer covers both causes, so the message names both. Unlike `switcher`,
            // this command is an error when there is nothing left to do.
            if (!springboard::terminate_app(c.name))
                return s.fail(c, "terminate: " + c.name + " is not installed or not running");
            return true;
        },
    .tell = [](const Command& c) { return "quit " + app_name(c.name); },
};

}  // namespace sim::verbs::home_screen
