#pragma once

// A parsed scenario: the device settings and user actions of a scenario file, one
// Command per line that holds one, with the line number for messages.
//
// The language (one command per line, '#' starts a comment, words split by spaces,
// double quotes for text with spaces) is one table, verbs/verb_table.cpp: each
// Verb's word, arguments, place (before or after `boot`, or anywhere), effect, help
// line and handlers.
//
// Thread rule: plain data.

#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "json/json_value.h"
#include "platform/os_version.h"
#include "scenario/system.h"
#include "springboard/device.h"

namespace sim::scenario {

// In the verb table's order, one row each. A word whose second word chooses
// (touch, title, stretch) has a verb for each choice.
enum class Verb {
    os,
    idiom,
    only,
    screen,
    app,
    file,
    remove,
    without_class,
    keepalive,
    safe_mode,
    boot,
    reboot,
    wait,
    touch_down,
    touch_move,
    touch_up,
    tap,
    doubletap,
    longpress,
    drag,
    switcher,
    home,
    longpress_card,
    quickaction,
    button,
    title_tap,
    title_drag,
    stretch_drag,
    stretch_doubletap,
    orientation,
    statusbar,
    layers,
    scene,
    launch,
    terminate,
    state,
    tree,
    screenshot,
    expect,
    step,
};

enum class WindowPart { close, min, max };

// expect's operators, in the order of their table (verbs/expectation.cpp).
enum class ExpectOperator { equal, not_equal, less, less_equal, greater, greater_equal, near, contains, matches };

struct Command {
    Verb verb = Verb::step;
    int line = 0;
    // The line as written, without its comment and outer spaces.
    std::string source;

    // os, idiom, screen, app.
    device::OSVersion os{};
    long idiom = 0;
    CGSize screen{};
    springboard::AppConfig app;
    // only: the systems the scenario is meant for.
    std::vector<SystemCondition> conditions;

    // file and remove: the device path; file: the host path, made absolute against
    // the scenario's folder.
    std::string device_path;
    std::string host_path;

    // The identifier, class name, output file, step text or expect path.
    std::string name;
    // quickaction: the menu entry's title.
    std::string title;

    // Touches: the point (tap, longpress, drag start, touch down/move) and the drag's
    // end; title and stretch drags keep their distance (DX, DY) in `to`.
    CGPoint point{};
    CGPoint to{};
    double seconds = 0;  // wait; longpress hold
    long steps = 10;     // drags
    long window = 0;     // N of button, title, stretch
    WindowPart part = WindowPart::close;

    long orientation = 0;  // orientation, statusbar
    std::optional<CGRect> frame;            // scene
    std::optional<long> scene_orientation;  // scene
    std::vector<springboard::LayerKind> layers;
    bool suspended = false;  // launch
    double scale = 2;        // screenshot
    // screenshot: quarter turns clockwise of the picture, or upright: turned by how
    // the interface is held when the line runs (rotate=auto).
    int quarter_turns = 0;
    bool upright = false;

    // expect: the operator, the expected value (the path is in `name`), its
    // tolerance for ~=, and the operator and value as written.
    ExpectOperator expect_operator = ExpectOperator::equal;
    json::Value expected;
    double tolerance = 0;
    std::string expected_text;
};

struct Scenario {
    // The file name used in messages ("FILE:LINE: ...").
    std::string file;
    std::vector<Command> commands;
    bool boots() const {
        for (const Command& command : commands)
            if (command.verb == Verb::boot) return true;
        return false;
    }
};

// Defaults of a person's hands.
inline constexpr double default_long_press_seconds = 0.6;
inline constexpr long default_drag_steps = 10;

}  // namespace sim::scenario
