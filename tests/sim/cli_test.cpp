// The built vantric-sim seen from outside, as a person runs it: exit statuses, the
// FILE:LINE messages of scenarios that cannot run, the work kept when a run stops,
// device roots that are kept or reused, the demo's summary and screenshots.

#include <cairo.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "json/json_reader.h"
#include "plist/plist.h"
#include "springboard/models.h"
#include "sim_process.h"

namespace {

namespace fs = std::filesystem;
using sim_test::Outcome;
using sim_test::read_file;

using SimCli = sim_test::SimProcess;

TEST_F(SimCli, ScenariosThatCannotRunNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Settings such as `file` and `remove` fail on their own line before boot, while window and
    // touch commands need the booted device. In the bad wait the last character is a capital O,
    // not a zero, so the number must be read to its end. Removing the add-on library leaves the
    // quick-action menu with just "New Item", which is why the other entry is reported missing.
    const Case cases[] = {
        {"os 15.0\nboot\njump 1 2\n", "bad.scenario:3: unknown command \"jump\""},
        {"boot\nwait 0.1O\n", "bad.scenario:2: bad number \"0.1O\" for the wait"},
        {"expect windows.length == 0\nboot\n", "bad.scenario:1: expect before boot"},
        {"file /var/mobile/x.plist missing.plist\nboot\n", "bad.scenario:1: file: no such file "},
        {"remove /var/mobile/none.plist\nboot\n", "bad.scenario:1: remove: no device file /var/mobile/none.plist"},
        {"app com.example.notes Notes running\nboot\nswitcher\nlongpress-card com.example.none\n",
         "bad.scenario:4: longpress-card: the switcher has no card for com.example.none (cards: com.example.notes)"},
        {"boot\nbutton 0 close\n", "bad.scenario:2: button: there is no floating window 0 (none is open)"},
        {"boot\nlongpress-card com.example.notes\n", "bad.scenario:2: longpress-card: the app switcher is not open"},
        {"boot\nexpect windows.length == 3\n", "bad.scenario:2: expect windows.length == 3: got 0"},
        {"boot\nexpect windows.0.frame == [0, 0, 1, 1]\n", "bad.scenario:2: expect windows.0.frame: windows.0: no element 0"},
        {"boot\ntouch down 10 10\ntouch down 20 20\n", "bad.scenario:3: touch: the finger is already down"},
        {"boot\ntouch down 10 10\ntap 20 20\n", "bad.scenario:3: tap: the finger is still down"},
        {"boot\nlayers com.example.none app\n", "bad.scenario:2: layers: no scene for com.example.none (scenes: none)"},
        {"boot\nterminate com.example.none\n", "bad.scenario:2: terminate: com.example.none is not installed or not running"},
        {"remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\napp com.example.notes Notes\n"
         "boot\nwait 0.1\nquickaction com.example.notes\n",
         "bad.scenario:5: quickaction: the quick-action menu has no entry \"Vantric2\" (entries: \"New Item\")"},
        {"without-class SBAppSwitcherPageView\nboot\nswitcher\n", "bad.scenario:3: switcher: the app switcher cannot open"},
    };
    for (const Case& c : cases) {
        write("bad.scenario", c.text);
        Outcome outcome = sim({"run", "bad.scenario"});
        // Status 1 stands for a scenario that could not run through; a bad command line gives 2.
        EXPECT_EQ(outcome.status, 1) << c.text;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.text << "\n  stderr: " << outcome.err;
    }
}

// A named target is hit-tested before it is touched: one that a touch at its point
// would not reach stops the run instead of touching whatever lies there.
TEST_F(SimCli, ANamedTargetATouchWouldNotReachStopsTheRun) {
    // Copied into the test's folder because a case below names it there in a `file` line, to get a
    // maximise button that has no size.
    write("theme.plist", read_file(fs::path(VANTRIC_SCENARIO_DATA) / "theme_max_button_no_width.plist"));
    const std::string notes_open =
        "app com.example.notes Notes running\napp com.example.maps Maps running\nboot\nswitcher\n"
        "longpress-card com.example.notes\nhome\nwait 0.2\n";
    // Notes aside, Maps opened in front of where Notes was.
    const std::string both_open = notes_open + "title 0 drag 200 300\nswitcher\nlongpress-card com.example.maps\nhome\n"
                                               "wait 0.2\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {notes_open + "switcher\nlongpress-card com.example.maps\n",
         "bad.scenario:9: longpress-card: the Maps card is covered by the app in window 0 \"Notes\"\n"},
        {both_open + "button 1 min\nwait 0.3\ntitle 1 drag 314 301\nbutton 0 max\n",
         "bad.scenario:16: button: the maximise button of window 0 \"Notes\" is covered by the minimise button of window 1 "
         "\"Maps\"\n"},
        {both_open + "title 1 drag 190 280\ntitle 0 tap\n",
         "bad.scenario:14: title: the title bar of window 0 \"Notes\" is covered by the app in window 1 \"Maps\"\n"},
        {notes_open + "title 0 drag -100 0\nbutton 0 close\n",
         "bad.scenario:9: button: the close button of window 0 \"Notes\" is off screen (its point (-77, 113) is outside "
         "the screen's 390 x 844)\n"},
        {notes_open + "title 0 drag 300 0\nstretch 0 drag 10 10\n",
         "bad.scenario:9: stretch: the stretch handle of window 0 \"Notes\" is off screen"},
        {"file /var/mobile/Library/Preferences/lodrel.vantrictheme.plist theme.plist\n" + notes_open + "button 0 max\n",
         "bad.scenario:9: button: the maximise button of window 0 \"Notes\" has no size\n"},
        {notes_open + "button 0 max\nwait 0.3\nquickaction com.example.maps\n",
         "bad.scenario:10: quickaction: the Maps icon is covered by the app in window 0 \"Notes\"\n"},
    };
    for (const Case& c : cases) {
        write("bad.scenario", c.text);
        Outcome outcome = sim({"run", "bad.scenario"});
        EXPECT_EQ(outcome.status, 1) << c.text;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.text << "\n  stderr: " << outcome.err;
    }
}

// A person's own taps stay as they are, wherever they land; the summary says what
// each one hit.
TEST_F(SimCli, TheSummaryNamesWhatARawTouchHit) {
    write("taps.scenario",
          "app com.example.notes Notes running\nboot\nswitcher\nlongpress-card com.example.notes\nhome\nwait 0.2\n"
          "tap 164 113\nwait 0.3\ndrag 100 300 200 300\ntouch down 10 10\ntouch up\nwait 0.1\ntap 500 10\n");
    Outcome outcome = sim({"run", "taps.scenario", "--summary"});
    // Touches that hit nothing are no error: the last one, at x 500 on a screen 390 wide, is
    // reported and the run still ends well.
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The first tap maximises the window, so later touches meet the enlarged one: the point (10,
    // 10), above the window's old top at 100, now lies on the close button. A down followed by a
    // separate up is told as a finger down, not as a tap.
    for (const char* line : {"tap at (164, 113) on the maximise button of window 0 \"Notes\" → window 0 \"Notes\" maximised",
                             "drag from (100, 300) on the app in window 0 \"Notes\" to (200, 300)",
                             "finger down at (10, 10) on the close button of window 0 \"Notes\"",
                             "tap at (500, 10) on nothing (off screen) → no visible change"})
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;
}

TEST_F(SimCli, AFailingExpectationPrintsTheValueFound) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The window stands at [0, 100, 195, 448], and the cases miss it narrowly or compare unlike
    // things. `<` fails at exactly 195; a height of 447 is 1 away from 448, more than the
    // tolerance of 0.5; `contains` on a list looks for an equal element and on a number finds
    // nothing; `matches` needs text, so a list fails even though its printed form has a 1.
    const Case cases[] = {
        {"expect windows.length != 1", "bad.scenario:9: expect windows.length != 1: got 1"},
        {"expect windows.0.frame.2 < 195", "expect windows.0.frame.2 < 195: got 195"},
        {"expect windows.0.frame.2 <= 194.5", "expect windows.0.frame.2 <= 194.5: got 195"},
        {"expect windows.0.frame.3 > 448", "expect windows.0.frame.3 > 448: got 448"},
        {"expect windows.0.title >= 1", "expect windows.0.title >= 1: got \"Notes\""},
        {"expect windows.0.frame ~= [0, 100, 195, 447] 0.5", "~= [0, 100, 195, 447] 0.5: got [0,100,195,448]"},
        {"expect windows.0.title contains \"Maps\"", "expect windows.0.title contains \"Maps\": got \"Notes\""},
        {"expect windows.0.frame contains 447", "contains 447: got [0,100,195,448]"},
        {"expect clock contains 0", "contains 0: got 0.8"},
        {"expect windows.0.title matches \"^otes\"", "matches \"^otes\": got \"Notes\""},
        {"expect windows.0.frame matches \"1\"", "matches \"1\": got [0,100,195,448]"},
        // Backtracking without end gives up rather than hang.
        {"expect apps.2.displayName matches \"^(a+)+$\"",
         "matches \"^(a+)+$\": got \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\" (the search for the pattern gave up at its limits)"},
    };
    for (const Case& c : cases) {
        write("bad.scenario", std::string("app com.example.notes Notes running\napp com.example.maps Maps\n"
                                          "app com.example.a aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\nboot\nswitcher\n"
                                          "longpress-card com.example.notes\nhome\nwait 0.2\n") +
                                  c.line + "\n");
        Outcome outcome = sim({"run", "bad.scenario"});
        EXPECT_EQ(outcome.status, 1) << c.line;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.line << "\n  stderr: " << outcome.err;
    }
}

TEST_F(SimCli, NoBootIsAnErrorAndAnEmptyScenarioOrStepScreenshotsWithoutStepsAWarning) {
    write("settings.scenario", "os 14.8\napp com.example.notes Notes running\n");
    Outcome unbooted = sim({"run", "settings.scenario", "--out", "out"});
    EXPECT_EQ(unbooted.status, 1);
    EXPECT_EQ(unbooted.err, "settings.scenario: the scenario never boots: a `boot` line after its settings starts the device\n");
    // --out was given, but the run fails before it needs the folder, and none may be left behind.
    EXPECT_FALSE(fs::exists(m_dir / "out"));

    write("empty.scenario", "# nothing yet\n\n");
    Outcome empty = sim({"run", "empty.scenario"});
    EXPECT_EQ(empty.status, 0);
    // A file of nothing but comments lacks a boot as well, yet it counts as empty and passes with
    // a warning.
    EXPECT_EQ(empty.err, "empty.scenario: warning: the scenario is empty (only blank lines and comments)\n");

    write("plain.scenario", "boot\nexpect windows.length == 0\n");
    Outcome stepless = sim({"run", "plain.scenario", "--step-screenshots", "--out", "out"});
    EXPECT_EQ(stepless.status, 0);
    EXPECT_NE(stepless.err.find("plain.scenario: warning: --step-screenshots: the scenario has no `step` lines"),
              std::string::npos)
        << stepless.err;

    // shot boots a scenario that never does, so there is nothing to say.
    Outcome shot = sim({"shot", "settings.scenario", "--scale", "1"});
    EXPECT_EQ(shot.status, 0) << shot.err;
    EXPECT_EQ(shot.err.find("warning"), std::string::npos) << shot.err;
}

TEST_F(SimCli, FilesOutsideTheOutputFolderAreRefusedAndTheHostIsUntouched) {
    fs::create_directories(m_dir / "out");
    fs::create_directories(m_dir / "elsewhere");
    fs::create_directory_symlink(m_dir / "elsewhere", m_dir / "out/away");
    // The target does not exist, so a write that followed the link would create it in elsewhere,
    // where the check for an empty folder would find it. The next link does the same for a picture
    // named by a step.
    fs::create_symlink(m_dir / "elsewhere/planted.png", m_dir / "out/planted.png");
    fs::create_symlink(m_dir / "elsewhere/01-open.png", m_dir / "out/01-open.png");
    const fs::path far = "/nonexistent-vantric-sim-test";
    ASSERT_FALSE(fs::exists(far));
    struct Case {
        std::string text;
        std::string message;
        // Such a picture takes its file name from the step's number and title, here 01-open.png,
        // rather than from a name written in the scenario.
        bool step_screenshots = false;
    };
    // A name is judged by where it ends up: shots/../../up.txt goes one folder down and two up,
    // which is beside out. away/x.json has no dots to climb with and leaves through the directory
    // link. In that case fine.json is written first and has to stay.
    const Case cases[] = {
        {"boot\nscreenshot " + far.string() + "/dir/x.png\n", "bad.scenario:2: screenshot: the file name " + far.string() +
                                                                "/dir/x.png is absolute"},
        {"boot\nstate ../up.json\n", "bad.scenario:2: state: the file name ../up.json leads out of --out"},
        {"boot\ntree shots/../../up.txt\n", "bad.scenario:2: tree: the file name shots/../../up.txt leads out of --out"},
        {"boot\nstate fine.json\nstate away/x.json\n",
         "bad.scenario:3: state: the file name away/x.json leads out of --out through a symbolic link (to " +
             (m_dir / "elsewhere/x.json").string() + ")"},
        {"boot\nscreenshot planted.png scale=1\n", "bad.scenario:2: screenshot: the file name planted.png leads out"},
        {"boot\nstep open\nwait 0.1\n", "bad.scenario: step 1: screenshot: the file name 01-open.png leads out", true},
    };
    for (const Case& c : cases) {
        write("bad.scenario", c.text);
        std::vector<std::string> arguments{"run", "bad.scenario", "--out", "out"};
        if (c.step_screenshots) arguments.push_back("--step-screenshots");
        Outcome outcome = sim(arguments);
        EXPECT_EQ(outcome.status, 1) << c.text;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.text << "\n  stderr: " << outcome.err;
    }
    // The refusals must come before the write, so the places the bad names point to are looked at
    // for traces.
    EXPECT_FALSE(fs::exists(far));
    EXPECT_FALSE(fs::exists(m_dir / "up.json"));
    EXPECT_FALSE(fs::exists(m_dir / "up.txt"));
    EXPECT_TRUE(fs::is_empty(m_dir / "elsewhere"));
    EXPECT_TRUE(fs::exists(m_dir / "out/fine.json"));

    write("pad.scenario", "idiom pad\n");
    Outcome absolute = sim({"shot", "pad.scenario", "--png", "/tmp/x.png"});
    // An absolute name can be told from the argument alone and counts as a bad command line; a
    // link is found only on disk, and the next call fails with 1 like a scenario that cannot run.
    EXPECT_EQ(absolute.status, 2);
    EXPECT_NE(absolute.err.find("--png: the file name /tmp/x.png is absolute"), std::string::npos) << absolute.err;
    Outcome linked = sim({"shot", "pad.scenario", "--out", "out", "--png", "planted.png"});
    EXPECT_EQ(linked.status, 1);
    EXPECT_NE(linked.err.find("pad.scenario: --png: the file name planted.png leads out of --out through a symbolic link"),
              std::string::npos)
        << linked.err;
    EXPECT_TRUE(fs::is_empty(m_dir / "elsewhere"));
}

// A device root that vantric-sim did not fill is refused before anything in it
// changes: `remove /docs` once deleted a person's scratch/docs.
TEST_F(SimCli, AGivenFolderThatIsNoDeviceRootIsRefusedUntouched) {
    fs::create_directories(m_dir / "scratch/docs");
    write("scratch/docs/notes.txt", "mine\n");
    // The path exists in the given folder, so a run that went ahead would delete the file written
    // above.
    write("wipe.scenario", "remove /docs\nboot\n");
    Outcome refused = sim({"run", "wipe.scenario", "--device", "scratch"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("wipe.scenario: the device root scratch is not empty and vantric-sim did not fill it (it "
                               "has no .vantric-sim-device)"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(read_file(m_dir / "scratch/docs/notes.txt"), "mine\n");
    // Two entries, docs and docs/notes.txt, are what the test put there; a marker or filled-in
    // device files would raise the number.
    std::size_t entries = 0;
    for (auto it = fs::recursive_directory_iterator(m_dir / "scratch"); it != fs::recursive_directory_iterator(); ++it)
        ++entries;
    EXPECT_EQ(entries, 2u) << "nothing was added";

    write("file-root", "a file\n");
    Outcome not_a_folder = sim({"run", "wipe.scenario", "--device", "file-root"});
    EXPECT_EQ(not_a_folder.status, 1);
    EXPECT_NE(not_a_folder.err.find("the device root file-root is not a folder"), std::string::npos) << not_a_folder.err;
    EXPECT_EQ(read_file(m_dir / "file-root"), "a file\n");

    // A root the simulator filled, kept from a fresh run, carries the marker.
    write("plain.scenario", "boot\n");
    Outcome kept = sim({"run", "plain.scenario", "--keep"});
    const std::string said = "the device root is kept at ";
    std::size_t at = kept.err.find(said);
    ASSERT_NE(at, std::string::npos) << kept.err;
    // The path runs from the end of the 27-character phrase to the newline: with the phrase at 0
    // and the newline at 40, that is 13 characters.
    fs::path root = kept.err.substr(at + said.size(), kept.err.find('\n', at) - at - said.size());
    EXPECT_TRUE(fs::is_regular_file(root / ".vantric-sim-device"));
    // The marker is what lets a root that is not empty be used again.
    Outcome reused = sim({"run", "plain.scenario", "--device", root.string()});
    EXPECT_EQ(reused.status, 0) << reused.err;
    fs::remove_all(root);
}

TEST_F(SimCli, AMissingScenarioAndABadCommandLine) {
    Outcome missing = sim({"run", "nope.scenario"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "nope.scenario: cannot read: no such file\n");

    Outcome usage = sim({"run"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("the scenario file is missing"), std::string::npos);

    for (const char* command : {"run", "demo", "shot"}) {
        Outcome help = sim({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        // rfind with position 0 can match at the start alone, so this checks that the help begins
        // with the usage line of the command asked for.
        EXPECT_EQ(help.out.rfind(std::string("usage: vantric-sim ") + command, 0), 0u) << help.out;
    }
}

TEST_F(SimCli, WorkDoneBeforeAFailureStays) {
    write("stop.scenario",
          "app com.example.notes Notes running\n"
          "boot\n"
          "state before/state.json\n"
          "tree before/tree.txt\n"
          "screenshot before/screen.png scale=1\n"
          "expect windows.length == 1\n"
          "state after.json\n");
    Outcome outcome = sim({"run", "stop.scenario", "--out", "out"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("stop.scenario:6: expect windows.length == 1: got 0"), std::string::npos) << outcome.err;
    sim::json::ParseResult state = sim::json::parse(read_file(m_dir / "out/before/state.json"));
    ASSERT_TRUE(state.value) << state.error;
    EXPECT_EQ(state.value->find("apps")->size(), 1u);
    EXPECT_NE(read_file(m_dir / "out/before/tree.txt").find("FWPassthroughWindow"), std::string::npos);
    // A PNG file begins with the byte 0x89 and then these three letters.
    EXPECT_EQ(read_file(m_dir / "out/before/screen.png").substr(1, 3), "PNG");
    EXPECT_FALSE(fs::exists(m_dir / "out/after.json"));
}

TEST_F(SimCli, AGivenDeviceRootIsFilledOnceAndKept) {
    // This scenario removes one library from the root it has just filled. The second has no such
    // line and still expects the other library alone, so it passes only if the root is not filled
    // again.
    write("first.scenario",
          "remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\n"
          "boot\n"
          "expect loadedLibraries.length == 1\n");
    write("second.scenario", "boot\nexpect loadedLibraries == [\"/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib\"]\n");
    Outcome first = sim({"run", "first.scenario", "--device", "device"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(fs::exists(m_dir / "device/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib"));
    EXPECT_TRUE(fs::is_regular_file(m_dir / "device/.vantric-sim-device"));
    EXPECT_FALSE(fs::exists(m_dir / "device/Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib"));
    // The second run uses the root as the first left it.
    Outcome second = sim({"run", "second.scenario", "--device", "device"});
    EXPECT_EQ(second.status, 0) << second.err;
}

TEST_F(SimCli, ChangingADeviceLibraryLeavesTheTemplateAlone) {
    const fs::path library = fs::path(VANTRIC_DEVICE_TEMPLATE) / "Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib";
    const std::string before = read_file(library);
    ASSERT_EQ(before.substr(1, 3), "ELF");
    // A first run fills the root; where the file system allows, its libraries are
    // links to the template's.
    write("plain.scenario", "boot\n");
    ASSERT_EQ(sim({"run", "plain.scenario", "--device", "device"}).status, 0);
    const fs::path device_library = m_dir / "device/Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib";
    if (!fs::equivalent(device_library, library)) std::cerr << "note: the device root holds copies, not links\n";

    write("junk.txt", "not a library\n");
    write("overwrite.scenario",
          "file /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib junk.txt\n"
          "boot\n"
          "expect loadedLibraries.length == 1\n");
    // The scenario's file has to take the place of the link. Writing into it would change the
    // template's library as well, because both names lead to one file.
    Outcome outcome = sim({"run", "overwrite.scenario", "--device", "device", "--allow-libraries"});
    // A library that cannot be loaded is reported, and the boot goes on with the one that remains.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("a library failed to load"), std::string::npos) << outcome.err;
    EXPECT_EQ(read_file(device_library), "not a library\n");
    // Compared with == inside EXPECT_TRUE so that a failure does not print two binary libraries.
    EXPECT_TRUE(read_file(library) == before) << "the template's library changed";
}

// Links in a device root, to host files and folders outside it, lead `file`,
// `remove` and the loader nowhere outside; the root itself cannot be removed; and a
// scenario brings a library only with --allow-libraries.
TEST_F(SimCli, NothingEscapesTheDeviceRoot) {
    write("plain.scenario", "boot\n");
    // A first run fills the root: the links below need its folders, and a root that already has
    // content but no marker would be refused.
    ASSERT_EQ(sim({"run", "plain.scenario", "--device", "device"}).status, 0);
    const fs::path device = m_dir / "device";
    const fs::path libraries = device / "Library/MobileSubstrate/DynamicLibraries";
    const fs::path host = m_dir / "host";
    fs::create_directories(host / "folder");
    write("host/secret.txt", "host secret");
    write("host/folder/inside.txt", "host folder file");
    write("new.txt", "from the scenario");
    fs::create_symlink(host / "secret.txt", device / "var/mobile/link-file");
    fs::create_symlink(host / "folder", device / "var/mobile/link-folder");
    // An absolute link is read from the device root, as on the device itself: this one names the
    // device's own library folder and the next the root, whatever those paths hold on the host.
    fs::create_symlink("/Library/MobileSubstrate/DynamicLibraries", device / "var/libraries");
    fs::create_symlink("/", device / "var/top");
    // The add-on's library replaced by a link to the template's, outside the root.
    fs::remove(libraries / "Vantric2iOS14Fix.dylib");
    // The link leads to a real library; the first case expects it to be left out because its file
    // lies outside the root.
    fs::create_symlink(fs::absolute(fs::path(VANTRIC_DEVICE_TEMPLATE) / "Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib"),
                       libraries / "Vantric2iOS14Fix.dylib");

    struct Case {
        const char* text;
        int status;
        const char* message;
    };
    // The cases share one device root and run in order, so the one that replaces link-file and
    // removes link-folder comes last; earlier cases still need the folder link. An empty message
    // is found in any output, which leaves the status as the check. The marker and the library
    // folder are also named in roundabout ways, through /./, /var/top or /var/libraries, so
    // comparing the text of a path would not be enough.
    const Case cases[] = {
        {"boot\nexpect loadedLibraries == [\"/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib\"]\n", 0, ""},
        {"file /var/mobile/link-folder/x.txt new.txt\nboot\n", 1, "bad.scenario:1: file: cannot make the device folder for /var/mobile/link-folder/x.txt"},
        {"remove /var/mobile/link-folder/inside.txt\nboot\n", 1, "bad.scenario:1: remove: no device file /var/mobile/link-folder/inside.txt"},
        {"remove /.\nboot\n", 1, "bad.scenario:1: remove: the device path \"/.\" names the device root itself"},
        {"remove /var/..\nboot\n", 1, "may not contain .."},
        {"file /Library/MobileSubstrate/DynamicLibraries/Extra.dylib new.txt\nboot\n", 1,
         "bad.scenario:1: file: /Library/MobileSubstrate/DynamicLibraries/Extra.dylib would put a library into "
         "/Library/MobileSubstrate/DynamicLibraries, and the simulator would run its code; run with --allow-libraries"},
        {"file /var/libraries/Extra.dylib new.txt\nboot\n", 1, "would put a library into"},
        {"remove /./.vantric-sim-device\nboot\n", 1, "bad.scenario:1: remove: /./.vantric-sim-device is the simulator's mark"},
        {"remove /var/top/.vantric-sim-device\nboot\n", 1, "bad.scenario:1: remove: /var/top/.vantric-sim-device is the simulator's mark"},
        {"file /var/top/.vantric-sim-device new.txt\nboot\n", 1, "bad.scenario:1: file: /var/top/.vantric-sim-device is the simulator's mark"},
        {"file /var/mobile/link-file new.txt\nremove /var/mobile/link-folder\nboot\n", 0, ""},
    };
    for (const Case& c : cases) {
        write("bad.scenario", c.text);
        Outcome outcome = sim({"run", "bad.scenario", "--device", "device"});
        EXPECT_EQ(outcome.status, c.status) << c.text << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.text << "\n  stderr: " << outcome.err;
        EXPECT_EQ(read_file(host / "secret.txt"), "host secret") << c.text;
        EXPECT_EQ(read_file(host / "folder/inside.txt"), "host folder file") << c.text;
        EXPECT_FALSE(fs::exists(libraries / "Extra.dylib")) << c.text;
    }
    EXPECT_EQ(read_file(device / "var/mobile/link-file"), "from the scenario");
    EXPECT_FALSE(fs::is_symlink(device / "var/mobile/link-file")) << "the link was replaced, not written through";
    // symlink_status looks at the link itself, where fs::exists on the path alone would follow it
    // to its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(device / "var/mobile/link-folder"))) << "the link itself went";
    EXPECT_EQ(std::distance(fs::directory_iterator(host), fs::directory_iterator()), 2);
    EXPECT_TRUE(fs::exists(device / ".vantric-sim-device"));

    write("library.scenario", "file /var/libraries/Extra.dylib new.txt\nboot\n");
    Outcome allowed = sim({"run", "library.scenario", "--device", "device", "--allow-libraries"});
    // The option lifts the refusal, even for a path through the link. The file is text and no
    // library, so loading it fails with a message while the run succeeds.
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(read_file(libraries / "Extra.dylib"), "from the scenario");
    EXPECT_NE(allowed.err.find("a library failed to load: /Library/MobileSubstrate/DynamicLibraries/Extra.dylib"),
              std::string::npos) << allowed.err;
}

// A scenario is UTF-8 text from a regular file or the standard input, up to 1 MiB;
// anything else is refused in one line that shows none of its bytes.
TEST_F(SimCli, AScenarioIsBoundedTextFromAFileOrTheStandardInput) {
    // Exactly 1 MiB, 1,048,576 characters; the newline added when it is written makes the file one
    // byte too long. fits.scenario comes to the limit itself: 5 bytes of boot and its newline,
    // 1,048,570 of comment and 1 last newline.
    const std::string limit_line = std::string(1 << 20, '#');
    // Has no writer, so a plain blocking open for reading would wait without end: the kind of file
    // must be looked at first.
    ASSERT_EQ(mkfifo((m_dir / "fifo.scenario").c_str(), 0600), 0);
    fs::create_directories(m_dir / "folder.scenario");
    write("large.scenario", limit_line + "\n");
    // The length is given because the text holds zero bytes, which would end a C string. The
    // literal is split after \x7f since the E of ELF is a hexadecimal digit and would be taken
    // into the escape.
    write("binary.scenario", std::string("boot\n\x7f" "ELF\x02\x01\x01\0\0\0", 14));
    // 0xE9 opens a three-byte sequence in UTF-8, and the quote after it cannot continue one.
    write("latin1.scenario", "boot\nstep \"caf\xe9\"\n");
    write("fits.scenario", "boot\n" + std::string((1 << 20) - 6, '#') + "\n");
    // Starts with a UTF-8 byte order mark, which must be skipped for boot to be recognised.
    write("bom.scenario", "\xEF\xBB\xBF" "boot\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string message;
    };
    // /dev/zero never ends. Named as a file it is refused for its kind, but as standard input it
    // runs into the size limit.
    const Case cases[] = {
        {{"run", "/dev/zero"}, "", 1, "/dev/zero: cannot read: not a regular file (a character device)\n"},
        {{"run", "fifo.scenario"}, "", 1, "fifo.scenario: cannot read: not a regular file (a FIFO)\n"},
        {{"run", "folder.scenario"}, "", 1, "folder.scenario: cannot read: it is a folder\n"},
        {{"run", "large.scenario"}, "", 1, "large.scenario: the scenario is larger than 1 MiB\n"},
        {{"run", "binary.scenario"}, "", 1, "binary.scenario: not a text file (byte 0x7F on line 2); a scenario is UTF-8 text\n"},
        {{"run", "latin1.scenario"}, "", 1, "latin1.scenario: not UTF-8 text (line 2); a scenario is UTF-8 text\n"},
        {{"run", "-"}, "/dev/zero", 1, "<stdin>: the scenario is larger than 1 MiB\n"},
        {{"run", "-"}, "binary.scenario", 1, "<stdin>: not a text file (byte 0x7F on line 2); a scenario is UTF-8 text\n"},
        {{"run", "fits.scenario"}, "", 0, ""},
        {{"run", "bom.scenario"}, "", 0, ""},
    };
    for (const Case& c : cases) {
        Outcome outcome = sim(c.arguments, c.input.empty() ? "" : (c.input[0] == '/' ? c.input : (m_dir / c.input).string()));
        EXPECT_EQ(outcome.status, c.status) << c.arguments[1] << outcome.err;
        // Equality, so a refusal shows one line and nothing of the content, and a good scenario
        // prints no warning.
        EXPECT_EQ(outcome.err, c.message) << c.arguments[1];
    }

    write("stdin.scenario", "app com.example.notes Notes running\nboot\nexpect apps.length == 2\n");
    Outcome piped = sim({"run", "-"}, (m_dir / "stdin.scenario").string());
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "<stdin>:3: expect apps.length == 2: got 1\n");
}

TEST_F(SimCli, AFreshRootIsRemovedUnlessKept) {
    write("plain.scenario", "boot\n");
    Outcome kept = sim({"run", "plain.scenario", "--keep"});
    EXPECT_EQ(kept.status, 0) << kept.err;
    const std::string marker = "the device root is kept at ";
    std::size_t at = kept.err.find(marker);
    ASSERT_NE(at, std::string::npos) << kept.err;
    fs::path root = kept.err.substr(at + marker.size(), kept.err.find('\n', at) - at - marker.size());
    // A file that comes from the template shows that the root was kept with its contents, not as
    // an empty folder.
    EXPECT_TRUE(fs::exists(root / "var/mobile/Library/Preferences/lodrel.vantricthemedefault.plist")) << root;
    fs::remove_all(root);
}

TEST_F(SimCli, VersionAndInfoSayWhatIsSimulated) {
    Outcome version = sim({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vantric-sim ", 0), 0u) << version.out;
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '.'), 2) << version.out;

    Outcome info = sim({"info"});
    ASSERT_EQ(info.status, 0) << info.err;
    // Every difference the home screen's version table holds, each under its version.
    for (const springboard::VersionDifference& difference : springboard::version_differences())
        EXPECT_NE(info.out.find(std::to_string(difference.since.major) + ".0    " + difference.from), std::string::npos)
            << difference.from;
    for (const char* line : {"  default screen (`screen`)             390 x 844           820 x 1180\n",
                             "  switcher cards a row                  2                   3\n",
                             "  phone 390 x 844           frame (0, 0, 390, 844), portrait (1)\n",
                             "  pad 1180 x 820            frame (0, 0, 820, 1180), landscape right (3)\n",
                             "  quick actions             \"New Item\"\n"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << info.out;
    // The theme's values as the template holds them, by the product's key table.
    auto theme = plist::read_dictionary_file(
        (fs::path(VANTRIC_DEVICE_TEMPLATE) / "var/mobile/Library/Preferences/lodrel.vantricthemedefault.plist").string());
    ASSERT_TRUE(theme);
    const plist::Value* height = theme->find("TitleBar")->find("Frame")->find("Height");
    ASSERT_TRUE(height);
    // A property list may hold the height as an integer or a real. An integer prints plainly, as
    // 24; a real goes through to_string, which gives six decimals, as 24.000000.
    std::string bar_height = height->as_int64() ? std::to_string(*height->as_int64()) : std::to_string(*height->as_real());
    EXPECT_NE(info.out.find(", Frame.Height " + bar_height + "\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("  darkmode       " + std::string(*theme->find("darkmode")->as_bool() ? "true" : "false")),
              std::string::npos);

    // An empty folder stands for a template without a theme: info still succeeds and says so in
    // place of the values.
    fs::create_directories(m_dir / "bare-template");
    Outcome bare = sim({"info", "--template", "bare-template"});
    EXPECT_EQ(bare.status, 0);
    EXPECT_NE(bare.out.find("  cannot be read"), std::string::npos) << bare.out;
}

TEST_F(SimCli, TheReadmesFirstScenarioIsTheOneThatRuns) {
    const fs::path source = VANTRIC_SIM_SOURCE;
    const std::string scenario = read_file(source / "docs/first.scenario");
    ASSERT_FALSE(scenario.empty());
    EXPECT_NE(read_file(source / "README.md").find("```\n" + scenario + "```\n"), std::string::npos)
        << "sim/README.md quotes sim/docs/first.scenario whole";
    EXPECT_EQ(read_file(source / "docs/first.png").substr(1, 3), "PNG");
}

// Started by hand, so that the test can signal it while it runs.
pid_t start_sim(const fs::path& dir, const std::vector<std::string>& arguments) {
    // In the parent this returns the child's id, or -1 when no process could be made, which the
    // caller checks. Below that point the child runs alone and must leave through _exit, so that
    // it does not run the test program's exit handlers or flush its buffers a second time.
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(127);
    // Sends the fresh device root into the test's folder, where filled_root looks for it.
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    // A person's shell leaves these at their defaults; a test runner might not.
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(signo, SIG_DFL);
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    // The argument list starts with the program's name and ends with a null pointer. The elements
    // between point into the strings of arguments, which live until execv replaces the process.
    std::vector<char*> argv{const_cast<char*>(VANTRIC_SIM_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(VANTRIC_SIM_BINARY, argv.data());
    _exit(127);
}

// The device root the run made under the test's TMPDIR, once it is filled.
std::optional<fs::path> filled_root(const fs::path& tmp) {
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, so the caller can just ask again.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tmp, ec))
        if (fs::exists(entry.path() / ".vantric-sim-device")) return entry.path();
    return std::nullopt;
}

TEST_F(SimCli, AnInterruptedRunRemovesItsFreshDeviceRootButNotAKeptOne) {
    std::string text = "boot\n";
    for (int i = 0; i < 2000; ++i) text += "screenshot s.png\n";  // long enough to be caught running
    write("long.scenario", text);
    struct Case {
        int signo;
        bool keep;
    };
    // Three signals end a run without --keep; the fourth case repeats SIGTERM with it to show that
    // the option holds when interrupted too.
    for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGTERM, true}}) {
        SCOPED_TRACE(strsignal(c.signo) + std::string(c.keep ? ", --keep" : ""));
        // Starts each case with an empty folder, so the root found is the one made by this run;
        // the kept root of the last case is removed after the loop.
        fs::remove_all(m_dir / "tmp");
        fs::create_directories(m_dir / "tmp");
        std::vector<std::string> arguments{"run", "long.scenario", "--out", "out"};
        if (c.keep) arguments.push_back("--keep");
        pid_t pid = start_sim(m_dir, arguments);
        ASSERT_GT(pid, 0);
        std::optional<fs::path> root;
        // Waits up to 6000 * 10 ms, one minute, and stops as soon as a marked root appears; a
        // signal sent earlier could catch a run with nothing to remove.
        for (int tries = 0; tries < 6000 && !root; ++tries) {
            root = filled_root(m_dir / "tmp");
            if (!root) usleep(10'000);
        }
        ASSERT_TRUE(root) << read_file(m_dir / "stdout.txt");
        kill(pid, c.signo);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The process has to die of the signal and not turn it into an exit status, so that
        // whoever started it sees the interruption; yet a root that is not kept must be gone by
        // then.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << ": " << read_file(m_dir / "stdout.txt");
        EXPECT_EQ(WTERMSIG(status), c.signo);
        EXPECT_EQ(fs::exists(*root), c.keep) << *root;
    }
    fs::remove_all(m_dir / "tmp");
}

TEST_F(SimCli, ShotWritesOnePictureOfTheEnd) {
    write("pad.scenario", "idiom pad\n");
    Outcome outcome = sim({"shot", "pad.scenario", "--scale", "1"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Without --png and --out the picture takes the scenario's name and goes to the current
    // folder.
    EXPECT_EQ(outcome.out, "./pad.png\n");
    std::string png = read_file(m_dir / "pad.png");
    ASSERT_GT(png.size(), 24u);
    // The IHDR chunk: 820 x 1180 pixels at scale 1.
    auto be32 = [&](std::size_t at) {
        // The casts matter: char may be signed, and a byte from 0x80 up would spread ones over the
        // higher bits. For 1180 the bytes are 0, 0, 4 and 156, and 4 * 256 + 156 = 1180.
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // The width comes after the 8-byte signature and the chunk's length and type of 4 bytes each:
    // 8 + 4 + 4 = 16.
    EXPECT_EQ(be32(16), 820u);
    EXPECT_EQ(be32(20), 1180u);
}

// rotate=auto sets a picture of a turned phone upright: the floating window, which
// the overlay turns with the device, reads from its title bar at the top left either
// way round, and the picture is as wide as the screen is high. Held portrait (or
// only laid face up, which keeps the interface as it was) the picture stays as it is.
TEST_F(SimCli, AScreenshotTurnsUprightAsTheDeviceIsHeld) {
    write("turn.scenario",
          "app com.example.notes Notes running\n"
          "boot\n"
          "switcher\n"
          "longpress-card com.example.notes\n"
          "wait 0.3\n"
          "screenshot portrait.png scale=1 rotate=auto\n"
          "orientation 3\n"
          "wait 0.4\n"
          "screenshot left.png scale=1 rotate=auto\n"
          "orientation 5\n"
          "screenshot flat.png scale=1 rotate=auto\n"
          "screenshot sideways.png scale=1\n"
          "orientation 4\n"
          "wait 0.4\n"
          "screenshot right.png scale=1 rotate=auto\n");
    Outcome outcome = sim({"run", "turn.scenario"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    struct Picture {
        const char* file;
        int width, height;
        bool title_bar_at_top_left;
    };
    // flat.png follows orientation 5, face up, and has the size of left.png because the interface
    // stays turned. sideways.png is taken in the same state without rotate=auto, so it keeps the
    // screen's 390 x 844 and the title bar is elsewhere in it.
    for (const Picture& p : {Picture{"portrait.png", 390, 844, true}, Picture{"left.png", 844, 390, true},
                             Picture{"flat.png", 844, 390, true}, Picture{"sideways.png", 390, 844, false},
                             Picture{"right.png", 844, 390, true}}) {
        SCOPED_TRACE(p.file);
        cairo_surface_t* image = cairo_image_surface_create_from_png((m_dir / p.file).c_str());
        // cairo returns a surface in an error state rather than null, so the status is asked
        // before the size or the pixels.
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(image), p.width);
        EXPECT_EQ(cairo_image_surface_get_height(image), p.height);
        // The title bar's light grey, in the middle of the window's top strip.
        const auto* row = cairo_image_surface_get_data(image) + 113 * cairo_image_surface_get_stride(image);
        // Column 100 of row 113: the window spans x 0 to 195 and starts at y 100, so this is 13
        // pixels below its top. Rows are stepped in bytes by the stride and only then read as
        // 32-bit pixels.
        const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[100];
        // Shifts bind tighter than &, so each term is one colour channel. All three must be above
        // 200, so a strong colour, dark in one channel, does not pass.
        const bool light_grey = (pixel >> 16 & 0xff) > 200 && (pixel >> 8 & 0xff) > 200 && (pixel & 0xff) > 200;
        EXPECT_EQ(light_grey, p.title_bar_at_top_left) << std::hex << pixel;
        cairo_surface_destroy(image);
    }
}

TEST_F(SimCli, TheDemoTellsItsStoryAndWritesAScreenshotPerStep) {
    Outcome demo = sim({"demo", "--out", "shots"});
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.out.find("loaded Vantric2.dylib, Vantric2iOS14Fix.dylib"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("long press on the Notes card → "), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("window 0 \"Notes\" opened at (0, 100, 195, 448)"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("minimised to (0, 100, 100, 24)"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("maximised to (0, 0, 390, 844)"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("window \"Maps\" closed"), std::string::npos) << demo.out;
    std::size_t shots = 0;
    // Walks through the mentions of a screenshot in the text. The search restarts one character
    // on, or it would find the same mention again without end.
    for (std::size_t at = demo.out.find("screenshot: shots/"); at != std::string::npos;
         at = demo.out.find("screenshot: shots/", at + 1)) {
        std::size_t start = at + std::string("screenshot: ").size();
        fs::path path = m_dir / demo.out.substr(start, demo.out.find('\n', start) - start);
        EXPECT_EQ(read_file(path).substr(1, 3), "PNG") << path;
        ++shots;
    }
    EXPECT_EQ(shots, 8u);
    sim::json::ParseResult final_state = sim::json::parse(read_file(m_dir / "shots/final-state.json"));
    ASSERT_TRUE(final_state.value) << final_state.error;
    EXPECT_EQ(final_state.value->find("windows")->size(), 0u);
}

}  // namespace
