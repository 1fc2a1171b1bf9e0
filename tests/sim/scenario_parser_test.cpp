// The scenario language: what each line becomes, and the FILE:LINE message of each
// kind of mistake, found before anything runs.

#include <gtest/gtest.h>

#include "json/json_writer.h"
#include "verbs/scenario_parser.h"
#include "scenario/nearest_word.h"
#include "scenario/tokenizer.h"

namespace sim::scenario {
namespace {

using verbs::parse_scenario;
using verbs::parse_scenario_file;
using verbs::ParseOutcome;

// Parses text that is meant to be valid and returns its scenario. The check is EXPECT because
// ASSERT needs a function returning void, so a failed parse reports its error and yields an empty
// Scenario. Callers therefore check the command count before they index. "/scenarios" is the
// folder that relative host paths are joined to.
Scenario parsed(const std::string& text) {
    ParseOutcome outcome = parse_scenario(text, "t.scenario", "/scenarios");
    EXPECT_TRUE(outcome.scenario) << outcome.error;
    return outcome.scenario.value_or(Scenario{});
}

// The raw string holds escaped quotes, a quoted part in the middle of a word, and quotes inside a
// comment, which must not count as an open quote.
TEST(Tokenizer, SplitsWordsQuotesAndComments) {
    Tokens tokens = tokenize(R"(app com.x "My \"Big\" App" shortcuts="A, B" # the rest "is" ignored)");
    ASSERT_TRUE(tokens.error.empty());
    ASSERT_EQ(tokens.words.size(), 4u);
    EXPECT_EQ(tokens.words[2].text, "My \"Big\" App");
    // The flag survives the removal of the quotes, so later code can still tell a quoted word from
    // a bare one with the same text.
    EXPECT_TRUE(tokens.words[2].quoted);
    // Quotes in the middle of a word are dropped and the space inside them does not split it, so
    // an option and its value stay one word.
    EXPECT_EQ(tokens.words[3].text, "shortcuts=A, B");
    // Offsets count from the start of the line: "app" and one space put com.x at 4.
    EXPECT_EQ(tokens.words[1].offset, 4u);
    // A # starts a comment even when it touches the word before it, so "2#no" ends the third word
    // at "2".
    EXPECT_EQ(tokenize("tap 1 2#no space before the comment").words.size(), 3u);
    EXPECT_FALSE(tokenize(R"(step "open)").error.empty());
    // Stripping leaves the rest of the line as written: the quotes stay, the # between them stays,
    // and so does the space before the comment.
    EXPECT_EQ(strip_comment(R"(expect a == "# kept" # dropped)"), R"(expect a == "# kept" )");
}

// Covers the lines that describe the device before it boots, with the options of an app line given
// in full and then switched off with "none".
TEST(ScenarioParser, ReadsDeviceSettings) {
    Scenario s = parsed(
        "# a comment line\n"
        "\n"
        "os 14.8\n"
        "idiom pad\n"
        "screen 820x1180\n"
        "app com.x \"My App\" running frame=0,0,300,600 orientation=3 layers=app,keyboard medusa=no launch=1.5 "
        "shortcuts=\"New Note,Search\"\n"
        "app com.y Plain shortcuts=none layers=none\n"
        "file /var/mobile/Library/Preferences/t.plist theme/t.plist\n"
        "remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\n"
        "without-class SBIconView\n"
        "keepalive\n"
        "boot\n");
    // The text has twelve lines, and the comment and the blank one give no command, which leaves
    // ten. The checks below index by command, not by line.
    ASSERT_EQ(s.commands.size(), 10u);
    EXPECT_EQ(s.commands[0].line, 3);
    // A version of two parts gets a patch number of 0.
    EXPECT_EQ(s.commands[0].os, (device::OSVersion{14, 8, 0}));
    EXPECT_EQ(s.commands[1].idiom, 1);
    EXPECT_EQ(s.commands[2].screen.width, 820);
    const springboard::AppConfig& app = s.commands[3].app;
    EXPECT_EQ(app.bundle_identifier, "com.x");
    EXPECT_EQ(app.display_name, "My App");
    EXPECT_TRUE(app.running_at_boot);
    ASSERT_TRUE(app.scene_frame);
    EXPECT_EQ(app.scene_frame->size.height, 600);
    EXPECT_EQ(app.interface_orientation, 3);
    EXPECT_EQ(app.layers, (std::vector{springboard::LayerKind::app, springboard::LayerKind::keyboard}));
    EXPECT_FALSE(app.medusa_capable);
    // The option is written in seconds and stored as whole nanoseconds: 1.5 becomes 1,500,000,000.
    EXPECT_EQ(app.launch_delay_ns, 1'500'000'000u);
    EXPECT_EQ(app.shortcut_titles, (std::vector<std::string>{"New Note", "Search"}));
    // "none" differs by option: shortcut_titles is left without a value, while layers becomes an
    // empty list.
    EXPECT_FALSE(s.commands[4].app.shortcut_titles);
    EXPECT_TRUE(s.commands[4].app.layers.empty());
    EXPECT_EQ(s.commands[5].device_path, "/var/mobile/Library/Preferences/t.plist");
    // A relative host path is joined to the scenario's folder, whereas the device path is kept as
    // given.
    EXPECT_EQ(s.commands[5].host_path, "/scenarios/theme/t.plist");
    EXPECT_EQ(s.commands[7].name, "SBIconView");
    EXPECT_EQ(s.commands[9].verb, Verb::boot);
    EXPECT_TRUE(s.boots());
}

// Covers the lines that follow boot. Several commands appear once with an optional word and once
// without, so that both the given value and the default are pinned down.
TEST(ScenarioParser, ReadsActionsWithTheirDefaults) {
    Scenario s = parsed(
        "step \"Before boot\"\n"
        "boot\n"
        "longpress 10 20\n"
        "longpress 10 20 1.5\n"
        "drag 1 2 3 4\n"
        "drag 1 2 3 4 5\n"
        "title 0 drag 10 -20 4\n"
        "title 2 tap\n"
        "stretch 1 drag 5 6\n"
        "stretch 1 doubletap\n"
        "button 3 max\n"
        "touch down 1.5 2\n"
        "touch up\n"
        "quickaction com.x\n"
        "quickaction com.x \"New Note\"\n"
        "layers com.x app,external\n"
        "scene com.x frame=0,0,100,200 orientation=4\n"
        "launch com.x suspended\n"
        "screenshot shots/a.png rotate=270 scale=3\n"
        "expect windows.0.frame == [0, 100, 195, 448]   # \"quoted\" comment\n"
        "expect windows.0.title == \"A # not a comment\"\n"
        "state\n");
    const auto& c = s.commands;
    // One command per line, so an index here is the line number less one. A fatal check, since the
    // lines below index up to 20.
    ASSERT_EQ(c.size(), 22u);
    EXPECT_EQ(c[0].verb, Verb::step);
    EXPECT_EQ(c[0].name, "Before boot");
    // With no hold given, a long press lasts 0.6 seconds; the next command gives 1.5.
    EXPECT_DOUBLE_EQ(c[2].seconds, 0.6);
    EXPECT_DOUBLE_EQ(c[3].seconds, 1.5);
    // A drag without a step count takes 10 steps. In the next command the fifth number sets the
    // steps and the first four remain coordinates.
    EXPECT_EQ(c[4].steps, 10);
    EXPECT_EQ(c[5].steps, 5);
    EXPECT_EQ(c[5].to.y, 4);
    EXPECT_EQ(c[6].verb, Verb::title_drag);
    // For a title drag "to" holds a distance, not a screen point, so a negative value is ordinary.
    EXPECT_EQ(c[6].to.y, -20);
    EXPECT_EQ(c[6].steps, 4);
    EXPECT_EQ(c[7].verb, Verb::title_tap);
    EXPECT_EQ(c[7].window, 2);
    EXPECT_EQ(c[8].verb, Verb::stretch_drag);
    EXPECT_EQ(c[9].verb, Verb::stretch_doubletap);
    EXPECT_EQ(c[10].part, WindowPart::max);
    EXPECT_EQ(c[11].verb, Verb::touch_down);
    EXPECT_EQ(c[11].point.x, 1.5);
    EXPECT_EQ(c[12].verb, Verb::touch_up);
    EXPECT_EQ(c[13].title, "Vantric2");
    // A quick action without a title falls back to this one; the next command names its own.
    EXPECT_EQ(c[14].title, "New Note");
    EXPECT_EQ(c[15].layers.size(), 2u);
    ASSERT_TRUE(c[16].frame);
    EXPECT_EQ(c[16].scene_orientation, 4);
    EXPECT_TRUE(c[17].suspended);
    EXPECT_EQ(c[18].scale, 3);
    // The angle is stored in quarter turns: 270 / 90 = 3. Naming an angle also leaves "upright"
    // false.
    EXPECT_EQ(c[18].quarter_turns, 3);
    EXPECT_FALSE(c[18].upright);
    EXPECT_EQ(c[19].name, "windows.0.frame");
    // The expected value is kept as parsed JSON, so the spaces of the line are gone when it is
    // written compactly.
    EXPECT_EQ(json::write(c[19].expected, json::Style::compact), "[0,100,195,448]");
    // The source keeps the line's own spacing but loses the comment and the blanks before it.
    EXPECT_EQ(c[19].source, "expect windows.0.frame == [0, 100, 195, 448]");
    // The # stands inside a JSON string, so it belongs to the value and does not start a comment.
    EXPECT_EQ(c[20].expected.get<std::string>(), "A # not a comment");
}

// Each text holds one mistake, and the parser must give no scenario at all, not the commands it
// read before the mistake.
TEST(ScenarioParser, ReportsMistakesWithFileAndLine) {
    struct Case {
        const char* text;
        // A part of the error is enough: many cases give the file and line too, others only the
        // words that matter.
        const char* message;
    };
    const Case cases[] = {
        {"frobnicate", "t.scenario:1: unknown command \"frobnicate\""},
        {"boot\nswticher", "t.scenario:2: unknown command \"swticher\" (did you mean `switcher`?)"},
        {"boot\nlongpress-crad a", "unknown command \"longpress-crad\" (did you mean `longpress-card`?)"},
        {"boot\nscreensh a.png", "unknown command \"screensh\" (did you mean `screenshot`?)"},
        {"app a \"A\" fram=1,2,3,4", "app: unknown option \"fram=\" (did you mean `frame=`?)"},
        {"\"boot\"", "t.scenario:1: unknown command \"boot\""},
        {"boot\nwait 1O", "t.scenario:2: bad number \"1O\" for the wait"},
        {"boot\nwait inf", "t.scenario:2: bad number \"inf\""},
        {"boot\nwait -1", "t.scenario:2: the wait -1 is out of range"},
        {"boot\ntap 1 2 3", "t.scenario:2: tap: expected `tap X Y`"},
        {"boot\ntap x 2", "t.scenario:2: bad number \"x\" for the touch point"},
        {"expect windows.length == 1", "t.scenario:1: expect before boot: the device has not booted yet"},
        {"tap 1 2", "t.scenario:1: tap before boot"},
        {"boot\nos 15.0", "t.scenario:2: os after boot: device settings come before the boot line (1)"},
        {"boot\n\nboot", "t.scenario:3: the device has already booted (line 1)"},
        {"app a \"A\"\napp a \"B\"", "t.scenario:2: app a is already installed (line 1)"},
        {"boot\nbutton 0 shut", "t.scenario:2: button: unknown button \"shut\""},
        {"boot\nbutton first close", "t.scenario:2: bad number \"first\" for window number"},
        {"boot\ntitle 0 fling 1 2", "t.scenario:2: title: unknown action \"fling\""},
        {"boot\nstretch 0 tap", "t.scenario:2: stretch: unknown action \"tap\""},
        {"boot\nexpect windows.length = 1", "t.scenario:2: expect: expected `expect PATH OP VALUE` (OP ==, !=, <, <=, >, >=, "
                                           "~=, contains or matches), not \"=\" after the path"},
        {"boot\nexpect windows.length == [1,", "t.scenario:2: expect: the value is not JSON"},
        {"boot\nexpect windows.length ==", "t.scenario:2: expect: the value is missing"},
        {"boot\nexpect a b == 1", "t.scenario:2: expect: the path \"a b\" holds a space"},
        {"boot\nexpect x == 1 2", "t.scenario:2: expect: unexpected text after the value: \"2\""},
        {"os fifteen", "t.scenario:1: os: bad version \"fifteen\""},
        {"os 15", "t.scenario:1: os: bad version \"15\""},
        {"idiom watch", "t.scenario:1: idiom: unknown idiom \"watch\""},
        {"screen 390by844", "t.scenario:1: screen: expected WxH"},
        {"screen 0x844", "t.scenario:1: screen: 0x844 is out of range"},
        {"app a", "t.scenario:1: app: expected"},
        {"app a \"A\" frame=0,0,10", "t.scenario:1: frame needs four numbers"},
        {"app a \"A\" frame=0,0,0,10", "needs a positive width and height"},
        {"app a \"A\" orientation=5", "t.scenario:1: orientation 5 is out of range (1 to 4)"},
        {"app a \"A\" layers=app,window", "t.scenario:1: unknown layer kind \"window\""},
        {"app a \"A\" medusa=maybe", "medusa= takes yes or no"},
        {"app a \"A\" colour=red", "t.scenario:1: app: unknown option \"colour=\""},
        {"app a \"A\" sleeping", "t.scenario:1: app: unknown word \"sleeping\""},
        {"file relative/path x", "t.scenario:1: file: the device path \"relative/path\" must be absolute"},
        {"remove /var/../etc/passwd", "t.scenario:1: remove: the device path \"/var/../etc/passwd\" may not contain .."},
        {"remove /", "names the device root itself"},
        {"without-class NSNothing", "t.scenario:1: without-class: \"NSNothing\" is not a class of the home screen"},
        {"boot\ndrag 1 2 3 4 0", "t.scenario:2: steps 0 is out of range (1 to 1000)"},
        {"boot\nlongpress 1 2 0", "t.scenario:2: the hold 0 is out of range"},
        {"boot\norientation 7", "t.scenario:2: device orientation 7 is out of range (0 to 6)"},
        {"boot\nstatusbar 0", "t.scenario:2: status-bar orientation 0 is out of range (1 to 4)"},
        {"boot\nscreenshot a.png scale=20", "t.scenario:2: screenshot: "},
        {"boot\nscreenshot a.png size=2", "t.scenario:2: screenshot: unknown word \"size=2\""},
        {"boot\nscreenshot a.png rotate=45", "t.scenario:2: screenshot: rotate=45 is none of auto, 0, 90, 180, 270"},
        {"boot\nscreenshot a.png rotate=auto rotate=90", "t.scenario:2: screenshot: rotate= is given twice"},
        {"boot\nscene com.x", "t.scenario:2: scene: expected"},
        {"boot\nlaunch com.x now", "t.scenario:2: launch: unknown word \"now\""},
        {"boot\ntouch press 1 2", "t.scenario:2: touch: unknown phase \"press\""},
        {"step \"open", "t.scenario:1: a double quote is not closed"},
    };
    // The checks are not fatal, so one run lists every case that fails, each with its text and the
    // error it gave.
    for (const Case& c : cases) {
        ParseOutcome outcome = parse_scenario(c.text, "t.scenario", "/scenarios");
        EXPECT_FALSE(outcome.scenario) << c.text;
        EXPECT_NE(outcome.error.find(c.message), std::string::npos) << c.text << "\n  gave: " << outcome.error;
    }
}

// Every number of the language has a range the help states: its ends are taken,
// and a step beyond either is refused before anything runs (a scene of 1e308
// points once aborted the layout's arithmetic).
TEST(ScenarioParser, EveryNumberHasItsRange) {
    // Each row pairs a line at the edge of a range with one just or far beyond it. The first must
    // parse, which shows that the ends belong to the range.
    struct Case {
        const char* inside;
        const char* outside;
        const char* message;
    };
    // Messages repeat the number as the scenario wrote it, so 1e308 and -1e9 appear unexpanded.
    // Positions and distances run from -10000 to 10000, while sizes may not be negative. One limit
    // is tried through several commands, such as the hold of longpress and of longpress-card, or
    // the frame of app and of scene, so that none of them goes without the check.
    const Case cases[] = {
        {"os 12.0", "os 11.9", "os: 11.9 is out of range (12.0 to 99.99.99)"},
        {"os 99.99.99", "os 100.0", "os: 100.0 is out of range"},
        {"screen 1x10000", "screen 0.5x844", "screen: 0.5x844 is out of range (1 to 10000 points a side)"},
        {"screen 10000x1", "screen 10001x1", "screen: 10001x1 is out of range"},
        {"app a A frame=-10000,10000,10000,10000", "app a A frame=0,0,1e308,1e308",
         "frame 0,0,1e308,1e308: the width 1e308 is out of range (0 to 10000 points)"},
        {"app a A frame=0,0,390,10000", "app a A frame=0,0,390,1e100", "the height 1e100 is out of range"},
        {"app a A frame=0,-10000,1,1", "app a A frame=-10000.5,0,1,1", "frame -10000.5,0,1,1: X -10000.5 is out of range"},
        {"app a A launch=86400", "app a A launch=86401", "launch time 86401 is out of range (0 to 86400 seconds)"},
        {"boot\nwait 86400", "boot\nwait 86401", "the wait 86401 is out of range"},
        {"boot\ntap -10000 10000", "boot\ntap 10001 0", "the touch point 10001 is out of range (-10000 to 10000 points)"},
        {"boot\ntouch down 0 -10000", "boot\ntouch down 0 -1e9", "the touch point -1e9 is out of range"},
        {"boot\ndrag 0 0 10000 10000 1000", "boot\ndrag 0 0 1 1 1001", "steps 1001 is out of range (1 to 1000)"},
        {"boot\nlongpress 1 2 3600", "boot\nlongpress 1 2 3600.5", "the hold 3600.5 is out of range"},
        {"boot\nlongpress-card a 3600", "boot\nlongpress-card a 4000", "the hold 4000 is out of range"},
        {"boot\ntitle 0 drag -10000 10000", "boot\ntitle 0 drag 20000 0", "the distance 20000 is out of range"},
        {"boot\nstretch 1000000 drag 1 1", "boot\nstretch 1000001 drag 1 1", "window number 1000001 is out of range"},
        {"boot\nscene a frame=0,0,10000,1", "boot\nscene a frame=0,0,10000.1,1", "the width 10000.1 is out of range"},
        {"boot\nscreenshot a.png scale=8", "boot\nscreenshot a.png scale=8.5", "the scale must be at most 8"},
        {"boot\nexpect clock ~= 1 10000", "boot\nexpect clock ~= 1 10001", "the tolerance 10001 is out of range (0 to 10000)"},
    };
    // Both halves are parsed separately, so a range that is too narrow fails on the first and one
    // that is too wide fails on the second.
    for (const Case& c : cases) {
        ParseOutcome taken = parse_scenario(c.inside, "t.scenario", "/scenarios");
        EXPECT_TRUE(taken.scenario) << c.inside << "\n  gave: " << taken.error;
        ParseOutcome refused = parse_scenario(c.outside, "t.scenario", "/scenarios");
        EXPECT_FALSE(refused.scenario) << c.outside;
        EXPECT_NE(refused.error.find(c.message), std::string::npos) << c.outside << "\n  gave: " << refused.error;
    }
}

// Follows each operator from the line to the four fields a command keeps for it: the operator, the
// parsed value, the tolerance and the text for display.
TEST(ScenarioParser, ReadsEachExpectOperator) {
    using enum ExpectOperator;
    struct Case {
        const char* line;
        ExpectOperator op;
        const char* value;  // compact JSON
        // Stays 0 for operators that take no tolerance. An explicit 0 is also valid after ~=, as
        // the row with 195 shows.
        double tolerance;
        // The operator and value with one space between them, whatever the line had: "clock>0"
        // becomes "> 0". Spaces inside the value are kept and a comment is dropped.
        const char* written;
    };
    // Operators made of signs need no spaces around them, so "windows.length==1" must split into
    // the same path, operator and value as the spaced form. Two-character operators must be
    // matched whole, or "<=" would be read as "<" followed by a broken value.
    const Case cases[] = {
        {"expect windows.length == 1", equal, "1", 0, "== 1"},
        {"expect windows.length==1", equal, "1", 0, "== 1"},
        {"expect windows.length != 0 # open", not_equal, "0", 0, "!= 0"},
        {"expect windows.0.frame.2 < 196", less, "196", 0, "< 196"},
        {"expect clock <= 1.5", less_equal, "1.5", 0, "<= 1.5"},
        {"expect clock>0", greater, "0", 0, "> 0"},
        {"expect clock >= -2", greater_equal, "-2", 0, ">= -2"},
        {"expect windows.0.frame ~= [0, 100, 195, 448] 0.5  # near", near, "[0,100,195,448]", 0.5,
         "~= [0, 100, 195, 448] 0.5"},
        {"expect windows.0.frame.2 ~= 195 0", near, "195", 0, "~= 195 0"},
        {"expect windows.0.title contains \"ote\"", contains, "\"ote\"", 0, "contains \"ote\""},
        {"expect loadedLibraries contains \"/a # b\"", contains, "\"/a # b\"", 0, "contains \"/a # b\""},
        {"expect windows.0.title matches \"^N[a-z]+$\"", matches, "\"^N[a-z]+$\"", 0, "matches \"^N[a-z]+$\""},
    };
    for (const Case& c : cases) {
        // The boot line is needed because an expect before boot is refused; it takes index 0 and
        // puts the expect at index 1.
        Scenario s = parsed(std::string("boot\n") + c.line);
        ASSERT_EQ(s.commands.size(), 2u) << c.line;
        const Command& command = s.commands[1];
        EXPECT_EQ(command.expect_operator, c.op) << c.line;
        EXPECT_EQ(json::write(command.expected, json::Style::compact), c.value) << c.line;
        // Exact comparison is fine here, since 0 and 0.5 have exact binary forms.
        EXPECT_EQ(command.tolerance, c.tolerance) << c.line;
        EXPECT_EQ(command.expected_text, c.written) << c.line;
    }
}

// The value's type is checked against the operator while parsing, so these lines fail without a
// device to ask.
TEST(ScenarioParser, RefusesAnExpectationItsOperatorCannotTest) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The comment is removed before the tolerance is looked for, so "# no tolerance" counts as
    // nothing given. The pattern of matches is compiled during parsing, which is how "[a-" is
    // caught. Word operators must match in full, so "containing" is not read as "contains" with
    // text after it.
    const Case cases[] = {
        {"expect clock < \"a\"", "expect: < compares numbers, and the value is a string"},
        {"expect clock >= [1]", "expect: >= compares numbers, and the value is an array"},
        {"expect clock ~= 1", "expect: ~= needs a tolerance after the value (`~= 195 0.5`)"},
        {"expect clock ~= 1 # no tolerance", "expect: ~= needs a tolerance"},
        {"expect clock ~= 1 -0.5", "the tolerance -0.5 is out of range"},
        {"expect clock ~= 1 x", "bad number \"x\" for the tolerance"},
        {"expect clock ~= 1 0.5 2", "unexpected text after the value: \"2\""},
        {"expect x matches 5", "expect: matches takes a pattern as a JSON string"},
        {"expect x matches \"[a-\"", "expect: the pattern is not a regular expression"},
        {"expect x contains", "expect: the value is missing after contains"},
        {"expect x containing \"a\"", "not \"containing\" after the path"},
        {"expect == 1", "expect: expected `expect PATH OP VALUE`"},
    };
    for (const Case& c : cases) {
        ParseOutcome outcome = parse_scenario(std::string("boot\n") + c.line, "t.scenario", "/scenarios");
        EXPECT_FALSE(outcome.scenario) << c.line;
        EXPECT_NE(outcome.error.find(c.message), std::string::npos) << c.line << "\n  gave: " << outcome.error;
    }
}

// What a line's words alone show is refused before anything runs: files that
// would be written outside --out, and the device root's own marker.
TEST(ScenarioParser, RefusesFilesOutsideTheOutputFolderAndTheRootsMarker) {
    // The relative names are folded as text: "shots/../../x.png" goes down one folder and up two.
    // The marker is refused both as the path itself and as a folder above it.
    const char* lines[] = {
        "boot\nstate /etc/x.json",
        "boot\ntree ../tree.txt",
        "boot\nscreenshot /nonexistent/dir/x.png",
        "boot\nscreenshot shots/../../x.png scale=1",
        "remove /.vantric-sim-device",
        "file /.vantric-sim-device/x t.plist",
    };
    // The lines fail for different reasons, so only the file prefix is checked here, which shows
    // that the error points at a place in the scenario.
    for (const char* line : lines) {
        ParseOutcome outcome = parse_scenario(line, "t.scenario", "/scenarios");
        EXPECT_FALSE(outcome.scenario) << line;
        EXPECT_NE(outcome.error.find("t.scenario:"), std::string::npos) << outcome.error;
    }
    // One message is checked in full, to show that the reason for refusing the name is passed on
    // after the line and the command.
    EXPECT_NE(parse_scenario("boot\nstate /x", "t.scenario", "/").error.find("t.scenario:2: state: the file name /x is absolute"),
              std::string::npos);
    // The near misses must be accepted: "a/../b.json" folds to b.json inside the folder, and the
    // marker's name is reserved only directly under the device root, not under /var. The helper
    // does the checking, so its result is not used.
    parsed("boot\nstate a/../b.json\nscreenshot ./x.png\nremove /var/.vantric-sim-device");
}

// Unlike settings such as os, which are refused after boot, file and remove are valid on both
// sides of it. The same device path may also be named again, where installing an app twice is an
// error.
TEST(ScenarioParser, FilesChangeBeforeAndAfterBoot) {
    Scenario s = parsed(
        "file /var/mobile/Library/Preferences/a.plist a.plist\n"
        "boot\n"
        "file /var/mobile/Library/Preferences/a.plist b.plist\n"
        "remove /var/mobile/Library/Preferences/a.plist\n");
    ASSERT_EQ(s.commands.size(), 4u);
    EXPECT_EQ(s.commands[2].host_path, "/scenarios/b.plist");
    EXPECT_EQ(s.commands[3].verb, Verb::remove);
}

// Covers the search behind the "did you mean" hints, including the inputs for which it must stay
// silent.
TEST(NearestWord, SuggestsASlipOfTheFingersAndNothingFarOff) {
    static constexpr std::string_view words[] = {"switcher", "home", "tap", "doubletap", "wait", "boot"};
    struct Case {
        const char* word;
        const char* nearest;  // empty: none
    };
    // Swapped neighbours ("tpa") and a lost letter ("hom") count as slips. "doub" lacks five
    // letters of "doubletap" and is still matched, as the beginning of that word. "x" is too short
    // to point at anything, and "switcher" gives no suggestion because it is already a known word.
    const Case cases[] = {
        {"swticher", "switcher"}, {"switchr", "switcher"}, {"hom", "home"},  {"tpa", "tap"},
        {"doubletpa", "doubletap"}, {"wiat", "wait"},     {"jump", ""},      {"frobnicate", ""},
        {"x", ""},                {"doub", "doubletap"},  {"switcher", ""},
    };
    for (const Case& c : cases) {
        auto nearest = nearest_word(c.word, words);
        // No suggestion is turned into an empty string, so one comparison serves both kinds of
        // row.
        EXPECT_EQ(nearest.value_or(""), c.nearest) << c.word;
    }
}

// The error carries the path but no line number, since no line was read that it could point to.
TEST(ScenarioParser, AMissingFileIsReportedByName) {
    ParseOutcome outcome = parse_scenario_file("/nonexistent/x.scenario");
    EXPECT_FALSE(outcome.scenario);
    EXPECT_EQ(outcome.error, "/nonexistent/x.scenario: cannot read: no such file");
}

}  // namespace
}  // namespace sim::scenario
