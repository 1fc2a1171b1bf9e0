/*
 * Keeps the verbs in one constant array and answers lookups into it by verb, by word and as a
 * whole. The position of a row is its key: verb_row indexes the array with the enumerator's value,
 * and a compile-time check keeps the two in step. Looking up by word is a scan that stops at the
 * first match, so of several rows sharing a word the first one receives the line and its parse
 * picks the verb. That verb then leads through verb_row to the handlers of the exact form, as from
 * `touch up` to touch_up.
 */
#include "verbs/verb_table.h"

#include <vector>

#include "verbs/home_screen.h"
#include "verbs/readings.h"
#include "verbs/settings.h"
#include "verbs/touches.h"
#include "verbs/window_parts.h"

namespace sim::verbs {
namespace {

using scenario::Verb;
using enum When;
using enum Effect;

// A new row goes at the place its enumerator has in Verb, and rows with the same word must be
// neighbours, the one whose handlers hold the parse first. The array stores just the addresses of
// the handlers, so it can be constexpr although they are defined in other source files. Each row
// fills at most one of its two help lines, and the rest stay null, so a reader has to test usage
// before printing it. The durations in the help add up: quickaction's 0.65 s is a 0.6 s hold and a
// 0.05 s tap, and a default drag takes (10 + 1) x 16 = 176 ms.
constexpr VerbRow s_rows[] = {
    {Verb::os, "os", before_boot, configures, &settings::os,
     {{"os 15.0", "OS version, major.minor[.patch] from 12.0 to 99.99.99\n"
                  "(default 15.0; `vantric-sim info` lists what differs)"}}},
    {Verb::idiom, "idiom", before_boot, configures, &settings::idiom, {{"idiom phone|pad", "default phone"}}},
    {Verb::only, "only", before_boot, configures, &settings::only,
     {{"only CONDITION...", "the systems the scenario is meant for, e.g. `only os>=14`,\n"
                            "`only os<16 idiom=pad` (< <= > >= == !=; idiom = or !=);\n"
                            "elsewhere it is not run: run says so and exits 0, test\n"
                            "counts it skipped, matrix leaves that column out"}}},
    {Verb::screen, "screen", before_boot, configures, &settings::screen,
     {{"screen WxH", "points, 1 to 10000 a side (default 390x844 phone,\n"
                     "820x1180 pad)"}}},
    {Verb::app, "app", before_boot, configures, &settings::app,
     {{"app ID \"Name\" [running] [frame=X,Y,W,H] [orientation=1-4] [layers=app,external,keyboard]\n"
       "    [medusa=yes|no] [launch=SECONDS] [shortcuts=none|\"Title,Title\"]",
       "an installed app; frame: its scene's (default the screen);\n"
       "launch: 0 to 86400 s from launch to scene (default 0.5)"}}},
    {Verb::file, "file", anywhere, configures, &settings::file,
     {{"file DEVICE_PATH HOST_PATH", "copy a host file (relative to the scenario) into the\n"
                                     "device; +0"}}},
    {Verb::remove, "remove", anywhere, configures, &settings::remove,
     {{"remove DEVICE_PATH", "delete a device file or folder (e.g. the default theme);\n"
                             "+0. After boot the home screen sees a change when it\n"
                             "next reads the file: the scale mode at the next layout\n"
                             "pass, the theme only at a boot (`reboot`)"}}},
    {Verb::without_class, "without-class", before_boot, configures, &settings::without_class,
     {{"without-class NAME", "a home-screen class that does not exist on this device"}}},
    {Verb::keepalive, "keepalive", before_boot, configures, &settings::keepalive,
     {{"keepalive", "the optional FWKeepAliveManager class is present"}}},
    {Verb::safe_mode, "safe-mode", anywhere, configures, &settings::safe_mode,
     {{"safe-mode on|off", "whether the device's next boot is in safe mode (no\n"
                           "library of the dynamic-library folder loaded, a banner\n"
                           "on the home screen); a crash with libraries loaded\n"
                           "turns it on for one boot; +0"}}},
    {Verb::boot, "boot", before_boot, boots, &settings::boot,
     {{"boot", "boot the home screen with the product loaded; runs what\n"
               "is due at that instant (the overlay window comes up);\n"
               "the clock reads 0 from here"}}},
    {Verb::reboot, "reboot", after_boot, boots, &settings::reboot,
     {{"reboot", "end the home screen and boot it again on the same device\n"
                 "root (the product loaded again, or nothing in safe mode);\n"
                 "after a crash, the way on; the clock goes on"}}},

    {Verb::wait, "wait", after_boot, acts, &touches::wait,
     {{"wait SECONDS", "+SECONDS (0 to 86400): the only command that lets time\n"
                       "pass by itself"}}},
    {Verb::touch_down, "touch", after_boot, acts, &touches::touch_down,
     {{"touch down X Y | touch move X Y | touch up", "one touch event each; +0"}}},
    {Verb::touch_move, "touch", after_boot, acts, &touches::touch_move, {}},
    {Verb::touch_up, "touch", after_boot, acts, &touches::touch_up, {}},
    {Verb::tap, "tap", after_boot, acts, &touches::tap, {{"tap X Y", "down, 0.05 s, up; +0.05 s"}}},
    {Verb::doubletap, "doubletap", after_boot, acts, &touches::doubletap,
     {{"doubletap X Y", "two taps 0.15 s apart; +0.2 s"}}},
    {Verb::longpress, "longpress", after_boot, acts, &touches::longpress,
     {{"longpress X Y [SECONDS]", "down, hold (default 0.6 s, above 0 up to 3600), up;\n"
                                  "+hold"}}},
    {Verb::drag, "drag", after_boot, acts, &touches::drag,
     {{"drag X1 Y1 X2 Y2 [STEPS]", "down, STEPS moves (1 to 1000, default 10) 16 ms apart,\n"
                                   "16 ms, up; +(STEPS+1) x 16 ms"}}},
    {Verb::switcher, "switcher", after_boot, acts, &home_screen::switcher,
     {{"switcher | home", "open the app switcher | close it (and any quick-action\n"
                          "menu); +0"}}},
    {Verb::home, "home", after_boot, acts, &home_screen::home, {}},
    {Verb::longpress_card, "longpress-card", after_boot, acts, &home_screen::longpress_card,
     {{"longpress-card ID [SECONDS]", "long press at the centre of ID's switcher card; +hold"}}},
    {Verb::quickaction, "quickaction", after_boot, acts, &home_screen::quickaction,
     {{"quickaction ID [TITLE]", "long press on ID's icon, then a tap on the menu entry\n"
                                 "TITLE (default \"Vantric2\"); +0.65 s"}}},
    {Verb::button, "button", after_boot, acts, &window_parts::button,
     {{"button N close|min|max", "tap on that button of floating window N; +0.05 s"}}},
    {Verb::title_tap, "title", after_boot, acts, &window_parts::title_tap,
     {{"title N tap", "tap on window N's title bar; +0.05 s"}}},
    {Verb::title_drag, "title", after_boot, acts, &window_parts::title_drag,
     {{"title N drag DX DY [STEPS]", "drag window N by its title bar; as drag (a pan\n"
                                     "begins 10 points from touch-down, so the window\n"
                                     "follows the rest of the way)"}}},
    {Verb::stretch_drag, "stretch", after_boot, acts, &window_parts::stretch_drag,
     {{"stretch N drag DX DY [STEPS]", "drag window N's stretch handle; as drag"}}},
    {Verb::stretch_doubletap, "stretch", after_boot, acts, &window_parts::stretch_doubletap,
     {{"stretch N doubletap", "double tap on the stretch handle; +0.2 s\n"
                              "(N counts floating windows in the overlay's subview\n"
                              "order, 0 the backmost; points come from the live view\n"
                              "tree and the touch goes through hit testing)"}}},
    {Verb::orientation, "orientation", after_boot, acts, &home_screen::orientation,
     {{"orientation N", "the device turns (0-6); +0"}}},
    {Verb::statusbar, "statusbar", after_boot, acts, &home_screen::statusbar,
     {{"statusbar N", "the status bar turns (1-4); +0"}}},
    {Verb::layers, "layers", after_boot, acts, &home_screen::layers,
     {{"layers ID KINDS", "the system sets the scene's layers (app,external,keyboard\n"
                          "or none); ID an app or scene identifier; +0"}}},
    {Verb::scene, "scene", after_boot, acts, &home_screen::scene,
     {{"scene ID [frame=X,Y,W,H] [orientation=N]", "the system changes the scene's settings; +0"}}},
    {Verb::launch, "launch", after_boot, acts, &home_screen::launch,
     {{"launch ID [suspended]", "start the app (its scene comes after its launch time); +0"}}},
    {Verb::terminate, "terminate", after_boot, acts, &home_screen::terminate,
     {{"terminate ID", "end the app's process; +0"}}},
    {Verb::state, "state", after_boot, reads, &readings::state,
     {{"state [FILE]", "the state JSON, to FILE (under --out) or standard output"}}},
    {Verb::tree, "tree", after_boot, reads, &readings::tree, {{"tree [FILE]", "the view-tree dump, likewise"}}},
    {Verb::screenshot, "screenshot", after_boot, reads, &readings::screenshot,
     {{"screenshot FILE.png [scale=N] [rotate=auto|0|90|180|270]",
       "a picture of the screen, under --out (scale above 0\n"
       "up to 8, default 2), turned clockwise by the degrees;\n"
       "auto turns it upright as the interface is held\n"
       "(landscape, upside down)"}}},
    {Verb::expect, "expect", after_boot, reads, &readings::expect,
     {{"expect PATH OP VALUE", "PATH a dotted path into the state JSON (windows.0.frame,\n"
                               "windows.length, live.FWWindowView); VALUE JSON; a failing\n"
                               "expectation prints the value found. OP:\n"
                               "  == !=        the same value or not (numbers within 1e-9)\n"
                               "  < <= > >=    numbers\n"
                               "  ~= V TOL     the same value, numbers within TOL\n"
                               "               (0 to 10000): `~= 195 0.5`\n"
                               "  contains     a string holds the string VALUE, or an\n"
                               "               array an element equal to VALUE\n"
                               "  matches      a string matches the regular expression\n"
                               "               VALUE, a JSON string (\"^No\"), Perl syntax"}}},

    {Verb::step, "step", anywhere, marks, &readings::step,
     {{"step \"TEXT\"", "starts a step of the story, for --summary and\n"
                        "--step-screenshots"}}},
};

// Each Verb has the row at its own index (which verb_row relies on).
constexpr bool in_verb_order() {
    // Finds swapped, repeated or left-out rows. If the row of `only` at index 2 were dropped,
    // `screen` would move up to index 2 and the comparison there would fail.
    for (std::size_t i = 0; i < std::size(s_rows); ++i)
        if (s_rows[i].verb != static_cast<Verb>(i)) return false;
    // The loop alone would accept a table that lacks its last rows, since those before them still
    // match. Comparing the size with step's value plus one closes that gap, and it is why step has
    // to stay the last enumerator: the expected count is taken from it.
    return std::size(s_rows) == static_cast<std::size_t>(Verb::step) + 1;
}
// A table out of order stops the build here; at run time verb_row would quietly hand out the
// handlers of another verb.
static_assert(in_verb_order(), "one row for each Verb, in its order, step the last");

}  // namespace

// Leaves the command untouched, and takes it just to fit the signature of Handlers::parse, so that
// the address of this function can stand in a Handlers directly.
bool parse_no_arguments(scenario::Arguments& arguments, scenario::Command&) { return arguments.none(); }

// The span looks straight into the constant array, so it stays valid for the whole run and nothing
// has to be freed.
std::span<const VerbRow> verb_rows() { return s_rows; }

// Use this once a command's verb is settled. For `title 0 drag 5 5` it gives the title_drag row,
// whereas find_verb("title") gives the title_tap row.
const VerbRow& verb_row(Verb verb) {
    // There is no range check: the static_assert vouches for the enumerators, so a value cast from
    // some other number must not be passed in.
    return s_rows[static_cast<std::size_t>(verb)];
}

// The views point at the string literals in the table, and the list behind the span is kept for
// the life of the program, so callers may hold on to both.
std::span<const std::string_view> verb_words() {
    // Built on the first call and reused after that; the language makes this initialisation happen
    // once even if calls overlap. Being const, the vector never reallocates under a span already
    // handed out.
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> list;
        // Comparing with the last word added is enough because rows sharing a word are neighbours:
        // the three `touch` rows leave one entry, as do the two `title` rows and the two `stretch`
        // rows. A shared word split across the table would be listed twice, and in_verb_order
        // would not notice, as it looks at verbs and not at words.
        for (const VerbRow& row : s_rows)
            if (list.empty() || list.back() != row.word) list.push_back(row.word);
        return list;
    }();
    return words;
}

// The match is on the whole word and minds case, so `Tap` and `longpress-` find nothing. A later
// row of a shared word is never returned from here, which is why only the first needs a parse.
const VerbRow* find_verb(std::string_view word) {
    // The string_view comparison goes by the characters, not by the pointer to the literal.
    for (const VerbRow& row : s_rows)
        if (word == row.word) return &row;
    // Null means that no verb has this word; callers must test for it before using the row.
    return nullptr;
}

}  // namespace sim::verbs
