/*
 * Turns the words after the program's name into an Options value or one usage message, and holds
 * the help texts the commands print. parse_command_line picks the Mode from the first word (the
 * first two for theme), and read_words gives the rest to CLI11 with the rows of s_options that
 * carry the command's bit. The readers turn a value's text into a number or list and write it to
 * Options once it has passed its checks. Problems travel up as an optional string, where nullopt
 * means none, and gain the command's name at the top.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>

#include "runner/output_paths.h"
#include "runner/video_capture.h"
#include "scenario/nearest_word.h"
#include "scenario/system.h"
#include "screenshot/screenshot.h"
#include "serve/live_video.h"
#include "verbs/language_help.h"

namespace sim::cli {
namespace {

// Shown for a bare call, for help and for help help. The commands listed here are also spelled out
// in parse_command_line and help_text, so a new command has to be added in each of them.
constexpr const char* s_overview = R"(usage: vantric-sim COMMAND [OPTIONS]

Boots a simulated phone or pad with the product libraries (Vantric2 and its add-on
Vantric2iOS14Fix) loaded into the home screen, and drives it with scenarios: device
settings and a person's touches, read back as state JSON, view trees and screenshots.

commands:
  run FILE.scenario    run a scenario (- for the standard input); exit 0 when every
                       line ran and every expect held
  demo                 run the bundled demo story with a summary and a screenshot per step
  shot FILE.scenario   run a scenario and write one screenshot of its end
  info                 what the simulated home screen models: OS versions, idioms,
                       default apps, the installed default theme
  theme check FILE     list the problems of a theme file, read as the product reads it
  theme preview FILE   draw a theme's windows on phone and pad into one contact sheet
  matrix FILE.scenario run a scenario on every OS and idiom at once: a table of each
                       step and expect per system, and how their states differ
  test DIR|FILES...    run scenarios in parallel: a line each, a count, JUnit XML
  monkey               random devices and a person's random events on every system,
                       invariants checked after each; a failure shrunk to a scenario
  serve [SCENARIO]     the live device in a web page: touch it with the mouse, watch
                       its state, record what you do as a scenario
  help [COMMAND]       this text, or a command's (also: vantric-sim COMMAND --help)
  --version            the simulator's version

Each run boots one fresh device: a temporary copy of the installed device template,
removed afterwards (see --device and --keep).
)";

// A library in the device's dynamic-library folder is loaded into the simulator's
// own process: a shared scenario must not bring one unasked.
constexpr const char* s_allow_libraries = R"(  --allow-libraries   let `file` put libraries (.dylib) into the dynamic-library
                      folder; the simulator runs their code, so only for
                      scenarios you trust (refused otherwise)
)";

// The text opens with a line break, which puts a blank line before it when help_text appends it to
// a command's own options. Keep that break, or the heading runs on directly under the last option.
constexpr const char* s_device_options = R"(
device options:
  --device DIR      use DIR as the device root and keep it (filled from the template
                    when it is missing or empty); `file` and `remove` change it
  --keep            keep the fresh device root and print where it is
  --template DIR    the installed device template (default: the build's
                    device-template; also VANTRIC_DEVICE_TEMPLATE)
)";

// Ends inside its options list, so help_text can append s_allow_libraries as one more entry. A
// section added after the options here would cut that entry off from the list.
constexpr const char* s_run = R"(usage: vantric-sim run FILE.scenario|- [OPTIONS]

Runs the scenario on a fresh device; "-" reads it from the standard input (host
paths then count from the current folder). A scenario is UTF-8 text in a regular
file, up to 1 MiB. Exit status 0 when every line ran and every expect held, 1
otherwise (with FILE:LINE: what is wrong on standard error), 2 for a bad command
line, 3 when the home screen crashed where the scenario did not foresee it (see
crashes below).

options:
  --out DIR           where files named in the scenario go (default: the current
                      folder); a name that is absolute or leads out of DIR, by ..
                      or through a symbolic link, is refused
  --summary           print what each command did, step by step, and the final state
  --step-screenshots  write a screenshot into --out at the end of each step
  --video OUT.webp    record the run from its boot as an animated WebP (path as given,
                      relative to the current folder), and print its path
  --caption           with --video: a strip below the screen with the current step
)";

// help_text appends this for run alone, between the device options and the scenario language. Like
// the other sections, it starts with a line break.
constexpr const char* s_crashes = R"(
crashes and safe mode:
  Each boot of the device runs in a process of its own. When the home screen
  crashes (an unrecognised selector, a raised exception, a non-finite frame, a send
  with the wrong signature, a fatal signal), the run stops at that line with
    FILE:LINE: the home screen crashed: REASON
  and the last frames of the product's libraries under it; --out gets crash.json
  (the reason, the library whose code was running, the symbolised backtrace, the
  clock, the line) and crash-state.json (the state after the last line that
  acted), and the exit status is 3. When the next line is an `expect` of `crashed`
  or `crash...`, the scenario foresaw it: `expect`, `state`, `step`, `file`,
  `remove` and `safe-mode` lines then read the state at the crash (`crashed` true,
  `crash` the report) until `reboot` boots the device again; other lines fail.
  After a crash with libraries of the dynamic-library folder loaded, the next boot
  of that device root (a `reboot`, or the next run with --device) is in safe mode:
  nothing of the folder is loaded, `safeMode` is true and the home screen shows a
  banner; the boot after it loads them again. `safe-mode off` before a boot
  cancels it; a fresh device never starts in safe mode.
)";

// Shared by the help of run and demo. The options listed are refused by read_words when no video
// is asked for. serve takes the same names without that condition, so its help describes them in
// its own words.
constexpr const char* s_video_options = R"(
video options (with --video):
  --fps N             frames per second of device time, 1 to 60 (default 30); each
                      frame shows the screen at its instant, animations included
  --real-time         keep idle spans as long as they were; otherwise a picture that
                      stays the same for more than a second is shown for a second
  --video-scale N     pixels per point of the video, above 0 up to 8 (default 1)
The last picture is held for a second before the video loops. A failed run's video
is written too, up to the line that failed.
)";

// The --scale described here has its own row in s_options, read by read_picture_scale. It is a
// different setting from the --scale of shot and serve, with its own default.
constexpr const char* s_matrix = R"(usage: vantric-sim matrix FILE.scenario [OPTIONS]

Runs the scenario on every system, OS version x idiom, each on a fresh device in a
process of its own, several at once. The scenario's own os and idiom lines are
replaced; systems its `only` lines leave out are not run (and named). An expect
that does not hold does not stop a system's run.

It prints a table: a row per step (and for what comes before the first step, when
it does anything after boot) with a row per expect under it, a column per system,
each cell pass, fail, crashed, or - where that system stopped at an earlier line;
an expect's cells show the value found where the systems found different ones, a
step's the line it stopped at. Then, for each step, the paths where the systems'
states differ at its end, with each system's value (none: not there).

How states are compared: a string, number, bool, null, an array of those (a frame,
a colour, a version) or an empty object is compared whole, numbers within 1e-9;
objects and arrays of objects member by member. Where some systems have nothing at
a path (no window 0), it is listed once with the whole value of the others, which
are compared among themselves below it. Left out: os, idiom and screen (the system
itself) and clock (it moves only with the scenario's lines, the same everywhere).

Exit status 0 when every system passed, 1 when any failed, 3 when any crashed, 2
for a bad command line.

options:
  --os LIST           OS versions, comma-separated (default 12.5,13.7,14.8,15.0,16.2)
  --idiom LIST        phone, pad or both (default phone,pad)
  --jobs N            runs at once, 1 to 64 (default: the machine's cores, at most 8)
  --out DIR           keep everything in DIR: a folder per system (its run, the state
                      JSON and a picture at the end of each step under parts/, what it
                      printed, a crash report), a contact sheet per step under
                      sheets/ (the systems side by side, labelled), and matrix.json
                      with the whole table and the differences
  --scale N           the pictures' pixels per point (default 0.5)
  --template DIR      the installed device template (as for run)
)";

// The condition "with --matrix" on --os and --idiom is enforced by systems_problem, not by the
// option table, which accepts both for test.
constexpr const char* s_test = R"(usage: vantric-sim test DIR|FILES... [OPTIONS]

Runs every scenario named, and every *.scenario file in the folders named (and their
subfolders, in name order), each as `vantric-sim run` runs it on a fresh device in a
process of its own, several at once. It prints a line for each, in order: pass, fail
or crashed with the FILE:LINE: message, or skipped when the scenario's `only` lines
leave out its system; then `N passed, N failed` (and `, N skipped`). Exit status 0
when none failed, 1 when any failed or crashed, 2 for a bad command line.

options:
  --jobs N            runs at once, 1 to 64 (default: the machine's cores, at most 8)
  --junit OUT.xml     write a JUnit XML report: a test case per scenario (per
                      scenario and system with --matrix), failures with their
                      FILE:LINE: message, the error output and any crash report
  --matrix            run each scenario on every system (os and idiom lines replaced)
  --os LIST           with --matrix: OS versions (default 12.5,13.7,14.8,15.0,16.2)
  --idiom LIST        with --matrix: phone, pad or both (default phone,pad)
  --out DIR           keep each run's files in DIR, a folder per scenario (and system)
                      (default: a temporary folder, removed afterwards)
  --template DIR      the installed device template (as for run)
)";

// The ranges given here are written again in read_events, read_run_events, read_time_limit and
// s_max_jobs. Changing a limit means changing the reader, its message and this text together.
constexpr const char* s_monkey = R"(usage: vantric-sim monkey [OPTIONS]

Boots random devices on every system (OS version x idiom) and does to each what a
person might, at random: taps, double taps, long presses and drags anywhere and on
cards, icons, title bars, buttons and stretch handles, quick actions, the switcher
and home, device and status-bar turns, launches and terminations, layer and scene
changes, theme and scale-mode files changed, waits. Each device gets random apps
(running or not, launch delays, layers of every kind, scene frames and
orientations), theme and scale-mode files (valid, of other kinds, garbage), and
now and then absent home-screen classes. Every event is a scenario line, run
through the same runner and touch input as a scenario's; a line the runner
refuses (a covered or off-screen target) is skipped and counted. Each device is
a process of its own, several at once, and ends with every window closed by its
close button. The same seed gives the same campaign.

After every event, through the state JSON that `state` prints:
  window-frames         every window's frame finite and of positive size
  overlay-contents      the overlay holds only floating windows (and a pad's
                        root view)
  live-windows          once idle (no animation, no one-shot work waiting), as
                        many FWWindowView alive as windows open
  closed-windows-freed  once idle with no window open, nothing of a window alive
  close-button          a tap on a close button closes that window
  close-reachable       the closing reaches every close button (a window off
                        screen is brought back by its title bar first)
and no crash (the process dies, or a sanitizer reports) and no hang (a device
that outlives --time-limit).

A failing run is shrunk by delta debugging over its events and then its device
settings, each try a fresh device, to a short scenario that fails in the same way,
written to --out as SYSTEM-runN/monkey.scenario (its files beside it) with the
seed and the invariant named and the invariant's expect lines at its end; `vantric-
sim run` replays it to the same failure, which the monkey checks and prints.

It prints a table of events, runs, refused lines and findings per system, each
finding with its shrunk scenario, and writes monkey.json into --out. Exit status 0
when nothing was found, 1 with findings, 2 for a bad command line or a run that
could not start.

options:
  --seed N            the campaign's seed, 0 to 2^64-1 (default 1)
  --events M          events in all, shared among the systems, 1 to 10^9
                      (default 10000)
  --run-events N      events per device before its closing, 1 to 100000
                      (default 200)
  --os LIST           OS versions, comma-separated (default 12.5,13.7,14.8,15.0,16.2)
  --idiom LIST        phone, pad or both (default phone,pad)
  --jobs N            devices at once, 1 to 64 (default: the machine's cores, at most 8)
  --time-limit S      seconds a device may run before it counts as a hang, 1 to
                      3600 (default 60)
  --check "PATH OP VALUE"
                      one more invariant, as an expect line's rest
                      (`--check "windows.length < 4"`)
  --out DIR           where findings and monkey.json go (default: monkey-findings)
  --template DIR      the installed device template (as for run)

A long campaign, e.g.:
  vantric-sim monkey --seed 7 --events 10000000 --jobs 4 --out out/monkey
)";

// For demo, --video is a flag with no file name, unlike run's --video. The two are separate rows
// of s_options and set different fields.
constexpr const char* s_demo = R"(usage: vantric-sim demo [OPTIONS]

Runs the bundled demo story on OS 15.0 with both libraries: two apps opened from the
switcher with a long press on their cards, one dragged by its title bar, one
stretched, minimised, restored, maximised and closed. It prints what happened step
by step with the final state, writes a screenshot after each step into --out and
prints each path, and writes the final state there as final-state.json.

options:
  --out DIR           where the screenshots go (default: out/demo)
  --no-screenshots    skip the screenshots
  --print-scenario    print the bundled scenario and exit
  --video             also record the story as demo.webp in --out, with the steps
                      as captions
)";

// Lists one option because the table gives info just --template: its bit is not part of booting,
// so --device and --keep are unknown options for it.
constexpr const char* s_info = R"(usage: vantric-sim info [--template DIR]

Prints what the simulated home screen models, from its own tables and the installed
device template: the OS versions and how the home screen's classes differ between
them, what differs between a phone and a pad, the frame and orientation an app's
scene gets when its `app` line names none, and the default theme's values.

options:
  --template DIR    the installed device template (default: the build's
                    device-template; also VANTRIC_DEVICE_TEMPLATE)
)";

constexpr const char* s_shot = R"(usage: vantric-sim shot FILE.scenario|- [OPTIONS]

Runs the scenario (booting at its end when it never boots) and writes one screenshot
of the screen as it is then; prints the path.

options:
  --out DIR           where the screenshot and the scenario's own files go
                      (default: the current folder)
  --png NAME          the screenshot's file name under --out (default: the
                      scenario's name + .png, stdin.png for -)
  --scale N           pixels per point, above 0 up to 8 (default 2)
)";

// One text covers both tools, because help_text knows the topic theme and not its tools. The table
// keeps them apart: --json and --default carry the check bit, --out the preview bit.
constexpr const char* s_theme = R"(usage: vantric-sim theme check FILE [--json] [--default]
       vantric-sim theme preview FILE --out DIR [device options]

Tools for theme authors; both read the theme exactly as the product does.

theme check lists each problem of FILE with its key path: the file not readable
as a dictionary (the default theme would be used instead); unknown elements and
keys, with the nearest known name; values of another kind (and what they read
as); colour components above 1 (probably written 0-255); negative or non-finite
numbers; keys that have no effect (TitleBar.Frame.X/Y/Width other than the bar the
window builds, darkmode in the theme file, FontSize under a button, RightAnchor
or CornerRadius where the element reads none); missing values that leave
something transparent or zero-sized; frames outside the 100-point bar or its
height; items that overlap in the bar at its design width (100) or in a window
195 points wide (the title label only counts at 195: it widens with the window
and takes no touches). Exit status 0 when clean, 1 with problems, 2 for a bad
command line.

  --json       the report as JSON: file, role, readable, problems (path, kind,
               message); kinds: unreadable, unknown, kind, range, no-effect,
               invisible, outside, overlap
  --default    check FILE as the default theme file, whose darkmode is the dark-
               mode flag (also taken from the name lodrel.vantricthemedefault.plist)

theme preview boots a phone and a pad with FILE as the theme file (each in a
process of its own) and draws one contact sheet, DIR/theme-preview.png: a window
at the floor width (100 points), at its first frame and wide; with the aspect
lock on and off; minimised; and in dark mode (the default theme's flag
exchanged). Prints the sheet's path.

  --out DIR    where the sheet goes (required)
)";

// The scenario is optional, as the brackets say: read_words registers the file argument for serve
// but does not complain when it is empty.
constexpr const char* s_serve = R"(usage: vantric-sim serve [SCENARIO] [OPTIONS]

Boots a fresh device (the scenario's settings and lines first, when one is given;
otherwise a phone on OS 15.0 with Notes and Maps running and Music installed),
prints the page's address and serves the device live in a web page until Ctrl-C:
the mouse is a finger (a long press is holding the button, a drag is dragging) and
the device's clock runs in real time while a page is open. The page has controls
for the switcher, home, turning the device and the status bar, launching and
ending apps, a scene's layers, pause, a single step of the main queue, slow motion,
and a restart with another OS version, idiom, screen or theme file; panels show the
state JSON, the view tree and what each touch did. Everything done in the page is
recorded as a scenario, offered as a download, that `vantric-sim run` replays to
the same state. The page's Record button records a video (an animated WebP, as
`run --video` makes) until it is pressed again, the device restarts or the video
reaches its limit; the page then offers it as a download.

It listens on the loopback address unless --host says otherwise, and serves only
the page and the device: nothing else on this machine.

options:
  --port N            the port (default 8080; 0 takes a free one)
  --host ADDRESS      the address to listen on (default 127.0.0.1)
  --scale N           pixels per point of the streamed pictures, above 0 up to 8
                      (default 2)

the record button's videos, frames at fixed steps of the device clock:
  --fps N             frames per second of device time, 1 to 60 (default 30)
  --video-scale N     pixels per point, above 0 up to 8 (default 1)
  --real-time         keep idle spans whole (by default a picture that stays longer
                      than a second is shown for a second)
  --video-limit S     the longest video, in seconds of device time, 1 to 3600
                      (default 120); a video also ends after about 400 million
                      pixels of pictures (1200 of a phone at scale 1)
)";

std::optional<std::string> read_port(Options& options, const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "80a" stops at the a and is refused. An empty text or
    // one too large for an int comes back as an error, and "70000" parses but lies above 65535.
    // Zero passes, as the help promises.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return "--port: \"" + text + "\" is no port (0 to 65535)";
    options.port = value;
    return std::nullopt;
}

std::optional<std::string> read_host(Options& options, const std::string& text) {
    // A check of form only; nothing is looked up here. The refused characters belong to the other
    // parts of a URL, so "localhost/x" and "[::1]" are turned away, while "localhost" and "::1"
    // pass.
    if (text.find_first_of(" /?#[]@") != std::string::npos) return "--host: \"" + text + "\" is no address";
    options.host = text;
    return std::nullopt;
}

// Reads a finite decimal number for several options, not just scales: --fps, --time-limit and
// --video-limit use it as well. It sets no range, so "-1" comes back as -1 and the caller must
// apply its own limits.
std::optional<double> parse_scale(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan", so the finite test is what keeps them from the callers.
    // Comparing the end pointer refuses "2x", which would otherwise read as 2.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::string> read_scale(Options& options, const std::string& text) {
    auto scale = parse_scale(text);
    if (!scale) return "bad number \"" + text + "\" for --scale";
    // The permitted range is the screenshot code's to decide. Text that is no number and a number
    // out of range therefore give different messages, the second with the reason scale_problem
    // returns.
    if (auto problem = screenshot::scale_problem(*scale)) return "--scale: " + *problem;
    options.scale = *scale;
    return std::nullopt;
}

std::optional<std::string> read_picture_scale(Options& options, const std::string& text) {
    auto scale = parse_scale(text);
    if (!scale) return "bad number \"" + text + "\" for --scale";
    if (auto problem = screenshot::scale_problem(*scale)) return "--scale: " + *problem;
    // The checks are those of read_scale, but the value goes to picture_scale, so a matrix's
    // --scale leaves options.scale at its default.
    options.picture_scale = *scale;
    return std::nullopt;
}

std::optional<std::string> read_os_list(Options& options, const std::string& text) {
    std::string error;
    // What counts as a valid list is up to the scenario code, which also words the error. The
    // result replaces the whole list, so a second --os overrides the first and does not add to it.
    auto versions = scenario::parse_os_list(text, &error);
    if (!versions) return "--os: " + error;
    options.os_versions = *versions;
    return std::nullopt;
}

std::optional<std::string> read_idiom_list(Options& options, const std::string& text) {
    std::string error;
    auto idioms = scenario::parse_idiom_list(text, &error);
    if (!idioms) return "--idiom: " + error;
    // If --idiom is not given this never runs and the list stays empty, which systems_problem
    // later fills with the simulated idioms.
    options.idioms = *idioms;
    return std::nullopt;
}

// Each run is a device process with its own memory; more than this at once helps
// no machine.
constexpr int s_max_jobs = 64;

std::optional<std::string> read_jobs(Options& options, const std::string& text) {
    int jobs = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    // Both limits are included: 1 and 64 are taken, 0 and 65 refused. A fraction such as "2.5"
    // fails because parsing stops at the point, before the end of the text.
    if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > s_max_jobs)
        return "--jobs takes a whole number from 1 to " + std::to_string(s_max_jobs) + ", not \"" + text + "\"";
    options.jobs = jobs;
    return std::nullopt;
}

std::optional<std::string> read_seed(Options& options, const std::string& text) {
    std::uint64_t seed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // The type is unsigned, and from_chars takes no minus sign for such a type, so "-1" is an
    // error and does not wrap round to a huge seed. 18446744073709551615 still fits; one more is
    // reported as out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return "--seed takes a whole number from 0 to 18446744073709551615, not \"" + text + "\"";
    options.seed = seed;
    return std::nullopt;
}

// Reads a whole number between low and high, both included, and answers nothing for anything else.
// The caller words the message, since this function does not know which option it serves.
std::optional<long> whole_number(const std::string& text, long low, long high) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone count: "1e6" stops at the e and is refused, not read as 1 or as a million. A
    // number too large for a long fails through the error code before the limits are compared.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<std::string> read_events(Options& options, const std::string& text) {
    // The upper limit is repeated as plain text in the message below, so the two must be changed
    // together.
    auto events = whole_number(text, 1, 1'000'000'000);
    if (!events) return "--events takes a whole number from 1 to 1000000000, not \"" + text + "\"";
    options.events = *events;
    return std::nullopt;
}

std::optional<std::string> read_run_events(Options& options, const std::string& text) {
    // The value is not compared with --events, so a number of events per device larger than the
    // campaign's total is accepted here.
    auto events = whole_number(text, 1, 100'000);
    if (!events) return "--run-events takes a whole number from 1 to 100000, not \"" + text + "\"";
    options.run_events = *events;
    return std::nullopt;
}

std::optional<std::string> read_time_limit(Options& options, const std::string& text) {
    auto seconds = parse_scale(text);
    // Seconds may have a fraction: 1.5 is taken, 0.5 is below the lower limit. parse_scale has
    // already dropped NaN and infinity, so the two comparisons cover the numbers that are left.
    if (!seconds || *seconds < 1 || *seconds > 3600) return "--time-limit takes seconds from 1 to 3600, not \"" + text + "\"";
    options.time_limit = *seconds;
    return std::nullopt;
}

// A name under --out, like every file a run writes (runner/output_paths.h).
std::optional<std::string> read_png(Options& options, const std::string& text) {
    if (auto problem = runner::output_name_problem(text)) return "--png: " + *problem;
    options.png_name = text;
    return std::nullopt;
}

std::optional<std::string> read_video_scale(Options& options, const std::string& text) {
    auto scale = parse_scale(text);
    if (!scale) return "bad number \"" + text + "\" for --video-scale";
    // Uses the same range rule as --scale. The option's name is put in front here because the
    // reason alone does not say which of the two scales was wrong.
    if (auto problem = screenshot::scale_problem(*scale)) return "--video-scale: " + *problem;
    options.video_scale = *scale;
    return std::nullopt;
}

std::optional<std::string> read_fps(Options& options, const std::string& text) {
    auto fps = parse_scale(text);
    if (!fps) return "bad number \"" + text + "\" for --fps";
    // parse_scale lets a fraction such as 29.97 through, so whether a rate is usable rests with
    // fps_problem alone.
    if (auto problem = runner::fps_problem(*fps)) return "--fps: " + *problem;
    options.fps = *fps;
    return std::nullopt;
}

std::optional<std::string> read_video_limit(Options& options, const std::string& text) {
    auto seconds = parse_scale(text);
    // The longest video is defined in nanoseconds by the live video code; dividing by 1e9 gives
    // seconds. A limit of 90000000000 ns, for example, would give 90, and the message below
    // follows the constant without an edit.
    const double most = static_cast<double>(serve::max_live_video_limit_ns) / 1e9;
    if (!seconds || !(*seconds >= 1 && *seconds <= most))
        return "--video-limit takes seconds from 1 to " + std::to_string(static_cast<int>(most)) + ", not \"" + text + "\"";
    options.video_limit = *seconds;
    return std::nullopt;
}

// The commands an option belongs to.
enum Commands : unsigned {
    // Each command is one bit, so a row of s_options can name several with | and a test with &
    // finds whether one of them matches. A new command needs the next unused power of two.
    run = 1,
    demo = 2,
    shot = 4,
    bench_boot = 8,
    info = 16,
    theme_check = 32,
    theme_preview = 64,
    matrix = 128,
    test = 256,
    serve = 512,
    monkey = 1024,
    // The commands that share the device options: 1 + 2 + 4 + 8 + 64 + 512 = 591. matrix, test and
    // monkey are left out, so they have no --device or --keep, and their rows name them one by
    // one. theme_preview is taken out again for --device.
    booting = run | demo | shot | bench_boot | theme_preview | serve
};

// A row has one of two shapes. A flag sets just the flag member; an option with a value sets needs
// and then either text or read. take_options calls read whenever both flag and text are empty, so
// a value row without either would call a null pointer.
struct OptionRow {
    const char* name;
    // A set of Commands bits. A row without the current command's bit is invisible to it, so the
    // option is reported as unknown there.
    unsigned commands;
    // A flag: what it sets.
    bool Options::*flag = nullptr;
    // An option with a value: what the value is ("--out needs a folder"), and where
    // it goes, or what reads it (the reason when it is wrong).
    const char* needs = nullptr;
    // For values kept as typed. An optional field lets later checks tell an option that was not
    // given from one that was, as theme preview does for --out.
    std::optional<std::string> Options::*text = nullptr;
    std::optional<std::string> (*read)(Options& options, const std::string& value) = nullptr;
};

// A name may have two rows if their commands do not overlap, as --video (a file name for run, a
// flag for demo) and --scale have. With an overlap, find_option would see just the first row, and
// CLI11 throws when a name is added twice. The order here is also the order in which take_options
// checks values, whatever order they were typed in.
const OptionRow s_options[] = {
    {.name = "--device", .commands = booting & ~theme_preview, .needs = "a folder", .text = &Options::device_dir},
    {.name = "--keep", .commands = booting, .flag = &Options::keep},
    {.name = "--template", .commands = booting | info | matrix | test | monkey, .needs = "a folder", .text = &Options::template_dir},
    {.name = "--out", .commands = run | demo | shot | theme_preview | matrix | test | monkey, .needs = "a folder", .text = &Options::out_dir},
    {.name = "--json", .commands = theme_check, .flag = &Options::json},
    {.name = "--default", .commands = theme_check, .flag = &Options::as_default_theme},
    {.name = "--summary", .commands = run, .flag = &Options::summary},
    {.name = "--allow-libraries", .commands = run | shot | matrix | test, .flag = &Options::allow_libraries},
    {.name = "--step-screenshots", .commands = run, .flag = &Options::step_screenshots},
    {.name = "--no-screenshots", .commands = demo, .flag = &Options::no_screenshots},
    {.name = "--print-scenario", .commands = demo, .flag = &Options::print_scenario},
    {.name = "--png", .commands = shot, .needs = "a file name", .read = read_png},
    {.name = "--scale", .commands = shot | serve, .needs = "a number", .read = read_scale},
    {.name = "--video", .commands = run, .needs = "a file name", .text = &Options::video_file},
    {.name = "--video", .commands = demo, .flag = &Options::demo_video},
    {.name = "--caption", .commands = run, .flag = &Options::caption},
    {.name = "--fps", .commands = run | demo | serve, .needs = "a number", .read = read_fps},
    {.name = "--real-time", .commands = run | demo | serve, .flag = &Options::real_time},
    {.name = "--video-scale", .commands = run | demo | serve, .needs = "a number", .read = read_video_scale},
    {.name = "--video-limit", .commands = serve, .needs = "a number", .read = read_video_limit},
    {.name = "--scale", .commands = matrix, .needs = "a number", .read = read_picture_scale},
    {.name = "--os", .commands = matrix | test | monkey, .needs = "a list of OS versions", .read = read_os_list},
    {.name = "--idiom", .commands = matrix | test | monkey, .needs = "a list of idioms", .read = read_idiom_list},
    {.name = "--jobs", .commands = matrix | test | monkey, .needs = "a number", .read = read_jobs},
    {.name = "--seed", .commands = monkey, .needs = "a number", .read = read_seed},
    {.name = "--events", .commands = monkey, .needs = "a number", .read = read_events},
    {.name = "--run-events", .commands = monkey, .needs = "a number", .read = read_run_events},
    {.name = "--time-limit", .commands = monkey, .needs = "a number", .read = read_time_limit},
    {.name = "--check", .commands = monkey, .needs = "an expectation", .text = &Options::check},
    {.name = "--junit", .commands = test, .needs = "a file name", .text = &Options::junit},
    {.name = "--matrix", .commands = test, .flag = &Options::matrix},
    {.name = "--port", .commands = serve, .needs = "a number", .read = read_port},
    {.name = "--host", .commands = serve, .needs = "an address", .read = read_host},
};

// The options that shape a video, which mean nothing without one.
constexpr const char* s_video_shaping[] = {"--fps", "--real-time", "--video-scale", "--caption"};

// The bridge from the Mode in Options to the bits of the table. There is no default label, so a
// compiler that warns about switches can point out a Mode added without a case.
unsigned command_bit(Mode mode) {
    switch (mode) {
    case Mode::run: return run;
    case Mode::demo: return demo;
    case Mode::shot: return shot;
    case Mode::matrix: return matrix;
    case Mode::test: return test;
    case Mode::bench_boot: return bench_boot;
    case Mode::info: return info;
    case Mode::theme_check: return theme_check;
    case Mode::theme_preview: return theme_preview;
    case Mode::serve: return serve;
    case Mode::monkey: return monkey;
    case Mode::help:
    case Mode::version: break;
    }
    // Help and version own no options. With zero, the test against a row's commands fails for the
    // whole table.
    return 0;
}

std::vector<std::string_view> option_names(unsigned command) {
    // --help is not a row of the table because read_words registers it by hand, so it is added
    // here to be offered as a suggestion. The views point at string literals and stay valid.
    std::vector<std::string_view> names{"--help"};
    for (const OptionRow& row : s_options)
        if (row.commands & command) names.push_back(row.name);
    return names;
}

const OptionRow* find_option(std::string_view name, unsigned command) {
    // The name must match in full, with no abbreviations and no "=value" attached. A word such as
    // "--out=dir" therefore finds nothing here; a caller that wants its row has to cut the name
    // off first.
    for (const OptionRow& row : s_options)
        if ((row.commands & command) && name == row.name) return &row;
    return nullptr;
}

// The word after an option that takes a value is that value, whatever it starts
// with ("--png -x.png"), as before; CLI11 would take "-x.png" for an option.
std::vector<std::string> values_joined(const std::vector<std::string>& words, unsigned command) {
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const OptionRow* row = find_option(words[i], command);
        // If an option that needs a value is the last word, there is nothing to join, and it goes
        // on alone. A flag is never joined, so in "--keep a.scenario" the file remains a word of
        // its own.
        if (row && row->needs && i + 1 < words.size()) {
            // The words "--png" and "-x.png" become the single word "--png=-x.png". The extra step
            // of i skips the value, so it is not looked up as an option itself: "--out --keep"
            // names a folder called --keep.
            joined.push_back(words[i] + "=" + words[i + 1]);
            ++i;
        } else {
            joined.push_back(words[i]);
        }
    }
    return joined;
}

// "--keep=yes": a flag takes no value, so this is no option of ours.
std::optional<std::string> flag_with_value(const std::vector<std::string>& words, unsigned command) {
    for (const std::string& word : words) {
        // The first equals sign ends the name, so a value may contain more of them: "--out=a=b" is
        // looked up as --out.
        std::size_t eq = word.find('=');
        const OptionRow* row = eq == std::string::npos ? nullptr : find_option(std::string_view(word).substr(0, eq), command);
        // The answer depends on the command: "--video=x.webp" is refused for demo, where --video
        // is a flag, and goes on for run, where it takes a file name.
        if (row && row->flag) return "unknown option " + word;
    }
    return std::nullopt;
}

using GivenOptions = std::vector<std::pair<const OptionRow*, CLI::Option*>>;

// The command's rows as CLI11 options. A value option seen last (`--out` and
// nothing after it) has no value, which take_options reports.
GivenOptions add_options(CLI::App& app, unsigned command) {
    GivenOptions given;
    for (const OptionRow& row : s_options) {
        if (!(row.commands & command)) continue;
        // A flag may not be given a value through CLI11 either. A value option may come with none
        // (expected 0 to 1), so a missing value does not end in CLI11's own error, and TakeLast
        // keeps a repeated option from being one.
        CLI::Option* option =
            row.flag ? app.add_flag(row.name)->disable_flag_override()
                     : app.add_option(row.name)->expected(0, 1)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        // The option belongs to the CLI::App, so these pairs must not be used after the app is
        // gone. read_words keeps both in the same scope.
        given.emplace_back(&row, option);
    }
    return given;
}

// Each value given must do; of a repeated option the last counts.
std::optional<std::string> take_options(const GivenOptions& given, Options& options) {
    for (const auto& [row, option] : given) {
        // A flag is only ever switched on here; one that is absent keeps the default of Options.
        // Giving it twice does the same as giving it once.
        if (row->flag && option->count()) options.*row->flag = true;
        if (row->flag) continue;
        // Each result goes through its reader in turn and overwrites the one before: "--jobs 2
        // --jobs 4" leaves 4, but "--jobs 0 --jobs 4" is refused at the 0.
        for (const std::string& value : option->results()) {
            // An empty text is treated like a missing one and stopped here, so no reader is called
            // with it and no folder or file name in Options becomes an empty string this way.
            if (value.empty()) return std::string(row->name) + " needs " + row->needs;
            // Values without a reader are stored unchecked; whether the folder or file can be used
            // is not looked at here.
            if (row->text) options.*row->text = value;
            else if (auto problem = row->read(options, value)) return problem;
        }
    }
    return std::nullopt;
}

// The systems of a matrix or a suite: every simulated one unless the command line
// narrows them; a suite takes them only with --matrix. Its inputs must be there.
std::optional<std::string> systems_problem(const GivenOptions& given, Options& options) {
    // Runs after take_options, because it needs to know whether --matrix was set. Here a word
    // starting with a dash is refused even if it is just "-", so test does not take a scenario
    // from the standard input as run does.
    if (options.mode == Mode::test) {
        for (const std::string& input : options.inputs)
            if (!input.empty() && input[0] == '-') return "unknown option " + input;
        // Tested after the dashes, so a mistyped option standing alone is named as such and not
        // reported as a missing scenario.
        if (options.inputs.empty()) return "no scenario or folder given";
        for (const auto& [row, option] : given)
            if (!options.matrix && option->count() && (std::string_view(row->name) == "--os" || std::string_view(row->name) == "--idiom"))
                return std::string(row->name) + " needs --matrix (without it each scenario runs on its own system)";
    }
    // The other commands use one system, so their lists are left as they are. test passes this
    // point with or without --matrix, so its lists are filled in both cases.
    if (options.mode != Mode::matrix && options.mode != Mode::test && options.mode != Mode::monkey) return std::nullopt;
    // An empty list means that --os was not given. Filling it here, once the words are read,
    // leaves the choice of defaults to the scenario code's table and not to this file.
    if (options.os_versions.empty()) options.os_versions.assign(scenario::simulated_os_versions().begin(), scenario::simulated_os_versions().end());
    if (options.idioms.empty()) options.idioms = scenario::simulated_idioms();
    return std::nullopt;
}

// Reads a command's words (after the command) into `options` with CLI11; the
// usage error when they are wrong. `--help` anywhere asks for the command's help.
std::optional<std::string> read_words(const std::vector<std::string>& words, Options& options) {
    // Taken before anything can change the mode: --help sets it to Mode::help further down, and
    // that mode has no bit.
    const unsigned command = command_bit(options.mode);
    // Joining has to come before the next check. In "run --out --keep=yes x.scenario" the word
    // after --out is a folder name; unjoined, it would be refused as a flag with a value.
    std::vector<std::string> joined = values_joined(words, command);
    if (auto problem = flag_with_value(joined, command)) return problem;
    CLI::App app;
    app.set_help_flag();  // the help texts are our own
    app.allow_extras();   // reported below in our words
    bool help = false;
    // Registered as an ordinary flag, so parsing does not throw for it and the code below decides
    // what happens. The boot benchmark has no help text, so there --help ends up as an unknown
    // option.
    if (options.mode != Mode::bench_boot) app.add_flag("-h,--help", help);
    const bool takes_theme = options.mode == Mode::theme_check || options.mode == Mode::theme_preview;
    // These commands take exactly one file and cannot do without it. serve is kept apart because
    // its scenario may be left out.
    bool takes_scenario = options.mode == Mode::run || options.mode == Mode::shot || options.mode == Mode::matrix || takes_theme;
    // The theme tools' file goes into scenario_path as well. There is one place for a file, so a
    // second one is left over and reported as an unexpected argument.
    if (takes_scenario || options.mode == Mode::serve) app.add_option("FILE.scenario", options.scenario_path);
    // Takes any number of words, including none: the lower limit of 0 leaves an empty list to
    // systems_problem, which has its own message for it.
    if (options.mode == Mode::test) app.add_option("inputs", options.inputs)->expected(0, -1);
    GivenOptions given = add_options(app, command);
    try {
        app.parse(std::vector<std::string>(joined.rbegin(), joined.rend()));  // CLI11 takes them last first
    } catch (const CLI::ParseError& error) {
        return error.what();
    }
    // Help wins over the checks that follow, so "run --fps x --help" shows the help although the
    // rate is bad and the file missing. A flag with a value, as in "--keep=yes", has already been
    // refused by then.
    if (help) {
        options.mode = Mode::help;
        return std::nullopt;
    }
    // What CLI11 could not place. Only the first such word is reported, since one error is all the
    // caller shows.
    if (!app.remaining().empty()) {
        const std::string extra = app.remaining().front();
        if (extra.empty() || extra[0] != '-') return "unexpected argument \"" + extra + "\"";
        // The suggestion compares the name alone: "--sumary=1" is looked up as "--sumary", so the
        // value does not push it away from --summary. Only options this command accepts are
        // offered.
        return "unknown option " + extra + scenario::did_you_mean(extra.substr(0, extra.find('=')), option_names(command));
    }
    // A word that starts with '-' is an option, never the scenario file; "-" alone is
    // the standard input.
    if (options.scenario_path.size() > 1 && options.scenario_path[0] == '-') return "unknown option " + options.scenario_path;
    // From here on the fields of Options are filled, which the checks below depend on: the folder
    // for theme preview, the video settings and --matrix.
    if (auto problem = take_options(given, options)) return problem;
    if (takes_scenario && options.scenario_path.empty())
        return takes_theme ? "the theme file is missing" : "the scenario file is missing";
    // The one command for which --out is compulsory. It was stored as an optional, so not given
    // can be told apart from given.
    if (options.mode == Mode::theme_preview && !options.out_dir) return "--out DIR is required";
    // A served device's videos come from the page's record button.
    if (!options.video_file && !options.demo_video && options.mode != Mode::serve)
        for (const auto& [row, option] : given)
            for (const char* name : s_video_shaping)
                if (option->count() && std::string_view(row->name) == name) return std::string(name) + " needs --video";
    // Comes last, so the systems are filled in only for a command line that has passed the other
    // checks.
    return systems_problem(given, options);
}

}  // namespace

// Builds the help from the command's own text and the sections it shares with others. An unknown
// name gives nullopt, and parse_command_line uses that to check the topic of help, so a topic is
// valid exactly when it has a text here.
std::optional<std::string> help_text(std::string_view command) {
    if (command.empty()) return std::string(s_overview);
    // The order matters: s_allow_libraries has no heading and continues the options list of s_run,
    // so it must follow directly. The sections after it bring their own headings. The first part
    // is made a std::string because two character pointers cannot be added.
    if (command == "run")
        return std::string(s_run) + s_allow_libraries + s_video_options + s_device_options + s_crashes +
               verbs::language_help();
    if (command == "demo") return std::string(s_demo) + s_video_options + s_device_options;
    if (command == "shot") return std::string(s_shot) + s_device_options + verbs::language_help();
    if (command == "info") return std::string(s_info);
    // Asked for by "theme", never by "theme check": both tools are sent here by the command's name
    // alone.
    if (command == "theme") return std::string(s_theme) + s_device_options;
    if (command == "matrix") return std::string(s_matrix) + s_allow_libraries + verbs::language_help();
    if (command == "test") return std::string(s_test) + s_allow_libraries;
    if (command == "serve") return std::string(s_serve) + s_device_options;
    if (command == "monkey") return std::string(s_monkey);
    if (command == "help") return std::string(s_overview);
    return std::nullopt;
}

// Each return fills either the error or the options, not both, so a caller can test one of them to
// know the outcome.
ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    // Filled step by step and copied to the result on success. After an error the half-filled
    // values are dropped with this local.
    Options options;
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
        options.mode = Mode::help;
        if (arguments.size() > 1 && arguments[0] == "help") options.help_topic = arguments[1];
        // Counts the words allowed: two for "help run", one for "--help" and "-h", which take no
        // topic. "help run shot" has three and "--help run" two, so both are refused. The test for
        // empty comes first, because arguments[0] does not exist then.
        if (arguments.size() > (arguments.empty() || arguments[0] != "help" ? 1u : 2u)) {
            parsed.error = "vantric-sim help: too many arguments";
            return parsed;
        }
        // With no topic the name is empty, which help_text answers with the overview, so plain
        // help passes this check.
        if (!help_text(options.help_topic)) {
            // Feeds the suggestion for a mistyped topic. It repeats the names help_text knows; one
            // missing here would still work but never be suggested.
            static constexpr std::string_view topics[] = {"run", "demo", "shot", "serve", "info", "theme", "matrix", "test", "monkey", "help"};
            parsed.error = "vantric-sim help: unknown command \"" + options.help_topic + "\"" +
                           scenario::did_you_mean(options.help_topic, topics) + " (run, demo, shot, serve, info, theme, matrix, test, monkey)";
            return parsed;
        }
        parsed.options = options;
        return parsed;
    }
    std::string command = arguments[0];
    if (command == "--version") {
        // Anything after --version is refused rather than ignored, as with help. It never reaches
        // read_words, so no option is looked up for it.
        if (arguments.size() > 1) {
            parsed.error = "vantric-sim --version: unexpected argument \"" + arguments[1] + "\"";
            return parsed;
        }
        options.mode = Mode::version;
        parsed.options = options;
        return parsed;
    }
    // Where the command's own words begin in arguments: after one word, or after two for theme,
    // whose second word names the tool.
    std::size_t first_word = 1;
    if (command == "theme") {
        const std::string tool = arguments.size() > 1 ? arguments[1] : "";
        // Handled here because read_words needs a mode, and without a tool there is none yet.
        // "theme check --help" goes the usual way and ends at the same text.
        if (tool == "--help" || tool == "-h") {
            options.mode = Mode::help;
            options.help_topic = "theme";
            parsed.options = options;
            return parsed;
        }
        // A missing tool arrives as an empty string and gets a question; a wrong one is quoted.
        // Past this point arguments has at least two words, which the start at first_word relies
        // on.
        if (tool != "check" && tool != "preview") {
            parsed.error = "vantric-sim theme: " +
                           (tool.empty() ? std::string("check or preview?") : "unknown tool \"" + tool + "\" (check, preview)") +
                           " (see vantric-sim theme --help)";
            return parsed;
        }
        options.mode = tool == "check" ? Mode::theme_check : Mode::theme_preview;
        first_word = 2;
    } else if (command == "run") options.mode = Mode::run;
    else if (command == "demo") options.mode = Mode::demo;
    else if (command == "shot") options.mode = Mode::shot;
    else if (command == "matrix") options.mode = Mode::matrix;
    else if (command == "test") options.mode = Mode::test;
    else if (command == "info") options.mode = Mode::info;
    else if (command == "serve") options.mode = Mode::serve;
    else if (command == "monkey") options.mode = Mode::monkey;
    else if (command == "--bench-boot") options.mode = Mode::bench_boot;
    else {
        // --bench-boot is accepted above but is in neither this list nor the message, so it is not
        // suggested to anyone. A name in this table must also have a branch above, or the
        // suggestion would lead to this same error.
        static constexpr std::string_view commands[] = {"run", "demo", "shot", "serve", "info", "theme", "matrix", "test", "monkey", "help", "--version"};
        parsed.error = "vantric-sim: unknown command \"" + command + "\"" + scenario::did_you_mean(command, commands) +
                       "; the commands are run, demo, shot, serve, info, theme, matrix, test, monkey and help (see vantric-sim --help)";
        return parsed;
    }
    if (auto problem = read_words(std::vector<std::string>(arguments.begin() + first_word, arguments.end()), options)) {
        // The message names the tool, but its hint names the command: "vantric-sim theme check:
        // the theme file is missing (see vantric-sim theme --help)". The help is kept per command,
        // so the hint has to leave the tool out.
        const std::string shown = first_word == 2 ? command + " " + arguments[1] : command;
        parsed.error = "vantric-sim " + shown + ": " + *problem + " (see vantric-sim " + command + " --help)";
        return parsed;
    }
    // read_words changes the mode to help when it finds --help but does not know the command's
    // name, so the topic is set here. "run --help" thus gives the same result as "help run".
    if (options.mode == Mode::help) options.help_topic = command;
    parsed.options = options;
    return parsed;
}

}  // namespace sim::cli
