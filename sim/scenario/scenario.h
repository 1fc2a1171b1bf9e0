#pragma once

// A parsed scenario: the device settings and user actions of a scenario file, one
// Command per line that holds one, with the line number for messages.
//
// The language (one command per line, '#' starts a comment, words split by spaces,
// double quotes for text with spaces) is described with each Verb below. Commands
// before `boot` configure the device; commands after it act on the booted device;
// `step` may stand anywhere.
//
// Thread rule: plain data.

#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "json/json_value.h"
#include "platform/os_version.h"
#include "springboard/device.h"

namespace sim::scenario {

enum class Verb {
    // Before boot.
    os,             // os 15.0 | 14.8 | 13.7.1
    idiom,          // idiom phone|pad
    screen,         // screen 390x844
    app,            // app ID "Name" [running] [frame=X,Y,W,H] [orientation=N] [layers=K,...]
                    //     [medusa=yes|no] [launch=SECONDS] [shortcuts=none|"Title,Title"]
    file,           // file DEVICE_PATH HOST_PATH
    remove,         // remove DEVICE_PATH
    without_class,  // without-class NAME
    keepalive,      // keepalive
    boot,           // boot
    // After boot.
    wait,           // wait SECONDS
    touch_down,     // touch down X Y
    touch_move,     // touch move X Y
    touch_up,       // touch up
    tap,            // tap X Y
    doubletap,      // doubletap X Y
    longpress,      // longpress X Y [SECONDS]
    drag,           // drag X1 Y1 X2 Y2 [STEPS]
    switcher,       // switcher
    home,           // home
    longpress_card, // longpress-card ID [SECONDS]
    quickaction,    // quickaction ID [TITLE]
    button,         // button N close|min|max
    title_tap,      // title N tap
    title_drag,     // title N drag DX DY [STEPS]
    stretch_drag,   // stretch N drag DX DY [STEPS]
    stretch_doubletap,  // stretch N doubletap
    orientation,    // orientation N (device orientation 0 to 6)
    statusbar,      // statusbar N (interface orientation 1 to 4)
    layers,         // layers ID KINDS (app,external,keyboard or none)
    scene,          // scene ID [frame=X,Y,W,H] [orientation=N]
    launch,         // launch ID [suspended]
    terminate,      // terminate ID
    state,          // state [FILE]
    tree,           // tree [FILE]
    screenshot,     // screenshot FILE.png [scale=N]
    expect,         // expect PATH == VALUE
    // Anywhere.
    step,           // step "TEXT": starts a step of the story (summary and screenshots)
};

enum class WindowPart { close, min, max };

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

    // expect: the expected value (the path is in `name`) and its text as written.
    json::Value expected;
    std::string expected_text;
};

struct Scenario {
    // The file name used in messages ("FILE:LINE: ...").
    std::string file;
    std::vector<Command> commands;
    bool boots() const;
};

// Defaults of a person's hands.
inline constexpr double default_long_press_seconds = 0.6;
inline constexpr long default_drag_steps = 10;

}  // namespace sim::scenario
