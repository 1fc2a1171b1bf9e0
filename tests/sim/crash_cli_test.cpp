// A crash of the simulated home screen seen from outside: the run stops at the line
// with the crash report and its own exit status, crash.json and the state so far in
// --out, safe mode on the next boot of the same device root and loaded again on the
// boot after it, a crash the scenario foresees, and reboot.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "json/json_value.h"
#include "sim_process.h"

namespace {

namespace fs = std::filesystem;
namespace json = sim::json;
using sim_test::Outcome;
using sim_test::read_file;

// Runs the simulator on short scenarios and judges each run by its exit status, its printed text
// and the JSON it leaves under --out. `without_addon` builds the scenario that crashes, and the
// fixture's helpers read a JSON file back or boot a device once more to look at its state. What
// one run leaves for the next lives in the root named by --device, so the order of runs within a
// test matters: the boot after a crash uses up its safe mode. The last test crashes another way,
// through a library that fails while it loads.
constexpr int crashed_status = 3;
constexpr const char* main_library = "/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib";

// The main library alone on a system without rolesToLayoutItemsMap: opening a
// window from the switcher sends it.
std::string without_addon(const char* os) {
    return std::string("os ") + os +
           "\napp com.example.notes \"Notes\" running\n"
           "remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\n"
           "boot\nswitcher\nlongpress-card com.example.notes\nwait 0.3\nexpect windows.length == 1\n";
}

// Names no system and touches no files, so what it shows comes from the device root it is run on.
constexpr const char* state_check =
    "boot\nstate boot.json\n";

class SimCrash : public sim_test::SimProcess {
protected:
    // With exceptions turned off, text that does not parse gives a discarded value, which is not
    // an object, instead of throwing out of the test.
    json::Value json_file(const std::string& name) {
        return json::Value::parse(read_file(m_dir / name), nullptr, false);
    }
    json::Value boot_state(const std::string& device) {
        write("look.scenario", state_check);
        Outcome outcome = sim({"run", "look.scenario", "--device", device, "--out", "look"});
        // An ASSERT cannot stand here, since it returns nothing and this function returns a value;
        // a failed boot is noted and the caller goes on.
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return json_file("look/boot.json");
    }
};

TEST_F(SimCrash, AnUnrecognisedSelectorEndsTheRunWithTheReportAndSafeModeFollows) {
    for (const char* os : {"14.8", "15.0"}) {
        SCOPED_TRACE(os);
        // A root for each system: on a shared one, the crash of the first round would put the boot
        // of the second in safe mode.
        const std::string device = std::string("device-") + os;
        write("crash.scenario", without_addon(os));
        Outcome outcome = sim({"run", "crash.scenario", "--device", device, "--out", "out"});
        EXPECT_EQ(outcome.status, crashed_status);
        EXPECT_NE(outcome.err.find("crash.scenario:6: the home screen crashed: objc: -[SBAppLayout "
                                   "rolesToLayoutItemsMap]: unrecognized selector sent to instance\n  in Vantric2.dylib: "),
                  std::string::npos)
            << outcome.err;
        EXPECT_NE(outcome.err.find("the next boot of this device is in safe mode"), std::string::npos);

        json::Value report = json_file("out/crash.json");
        // Stops before the lookups below, as asking a discarded value for a key throws.
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["line"], 6);
        EXPECT_EQ(report["source"], "longpress-card com.example.notes");
        EXPECT_EQ(report["library"], main_library);
        EXPECT_TRUE(report["signal"].is_null());
        EXPECT_GT(report["clock"].get<double>(), 0);
        EXPECT_EQ(report["loadedLibraries"], json::Value::array({main_library}));
        EXPECT_EQ(report["safeModeNext"], true);
        // One frame of the main library with both a function name and a whole line number is
        // enough; frames of other libraries may lack them.
        bool product_frame = false;
        for (const json::Value& frame : report["backtrace"])
            product_frame = product_frame || (frame["library"] == main_library && frame["function"].is_string() &&
                                              frame["line"].is_number_integer());
        EXPECT_TRUE(product_frame) << report["backtrace"].dump();
        // The state after the last line that acted: the switcher was open.
        json::Value before = json_file("out/crash-state.json");
        EXPECT_EQ(before["switcher"]["visible"], true);
        EXPECT_EQ(before["crashed"], false);

        // The order of these two boots is the test: the first is the safe one, with no library
        // loaded, and the second is normal again. `look.scenario` removes nothing, so finding the
        // main library alone in the second shows that the crash scenario's `remove` lasted in the
        // root.
        json::Value safe = boot_state(device);
        EXPECT_EQ(safe["safeMode"], true);
        EXPECT_EQ(safe["loadedLibraries"], json::Value::array());
        EXPECT_EQ(safe["overlay"], json::Value());
        json::Value again = boot_state(device);
        EXPECT_EQ(again["safeMode"], false);
        EXPECT_EQ(again["loadedLibraries"], json::Value::array({main_library}));
    }
}

TEST_F(SimCrash, SafeModeIsTheDevicesOwnAndCanBeTurnedOffOrOnBeforeBoot) {
    EXPECT_EQ(boot_state("fresh")["safeMode"], false) << "a fresh device never starts in safe mode";
    write("crash.scenario", without_addon("15.0"));
    ASSERT_EQ(sim({"run", "crash.scenario", "--device", "crashed"}).status, crashed_status);
    // The root still carries the crash from the run above, so without `safe-mode off` this boot
    // would be the safe one.
    write("off.scenario", "safe-mode off\nboot\nexpect safeMode == false\nexpect loadedLibraries.length == 1\n");
    Outcome off = sim({"run", "off.scenario", "--device", "crashed"});
    EXPECT_EQ(off.status, 0) << off.err;
    write("on.scenario", "safe-mode on\nboot\nexpect safeMode == true\nexpect loadedLibraries == []\n");
    Outcome on = sim({"run", "on.scenario", "--device", "fresh"});
    EXPECT_EQ(on.status, 0) << on.err;
    // `safe-mode on` held for one boot only; the same root now boots normally.
    EXPECT_EQ(boot_state("fresh")["safeMode"], false);
    // A temporary root goes with its run: the next run's fresh one knows of no crash.
    ASSERT_EQ(sim({"run", "crash.scenario"}).status, crashed_status);
    write("plain.scenario", "boot\nexpect safeMode == false\n");
    EXPECT_EQ(sim({"run", "plain.scenario"}).status, 0);
}

TEST_F(SimCrash, AForeseenCrashIsReadUntilARebootBootsInSafeMode) {
    const std::string crash = without_addon("15.0");
    const std::string head = crash.substr(0, crash.find("wait 0.3"));
    // `expect crashed == true` directly after the crash is what lets the run go on to status 0.
    // State can still be read until `reboot`. The clock is not set back by it: 1.5 after `wait 1`
    // means it stood at 0.5 when the device rebooted.
    write("foreseen.scenario", head +
                                   "expect crashed == true\n"
                                   "expect crash.reason contains \"rolesToLayoutItemsMap\"\n"
                                   "expect crash.library == \"" + main_library + "\"\n"
                                   "expect switcher.visible == true\n"
                                   "state at-crash.json\n"
                                   "reboot\n"
                                   "expect crashed == false\n"
                                   "expect safeMode == true\n"
                                   "expect loadedLibraries == []\n"
                                   "wait 1\n"
                                   "expect clock ~= 1.5 1e-6\n");
    Outcome outcome = sim({"run", "foreseen.scenario", "--out", "out"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("foreseen.scenario:6: the home screen crashed: "), std::string::npos);
    EXPECT_EQ(json_file("out/at-crash.json")["crash"]["line"], 6);

    // Touches need a home screen: until a reboot there is none.
    write("touch.scenario", head + "expect crashed == true\ntap 10 10\n");
    Outcome touch = sim({"run", "touch.scenario"});
    EXPECT_EQ(touch.status, 1);
    EXPECT_NE(touch.err.find("touch.scenario:8: tap: the home screen crashed at line 6 and has not booted again "
                             "(`reboot` boots it)"),
              std::string::npos)
        << touch.err;
    // An expectation after the crash that does not foresee it leaves it a crash.
    write("unforeseen.scenario", head + "expect windows.length == 1\n");
    EXPECT_EQ(sim({"run", "unforeseen.scenario"}).status, crashed_status);
}

TEST_F(SimCrash, RebootLoadsTheProductAgainOnTheSameRootAndTheClockGoesOn) {
    // Here the add-on is removed only after the window has opened, so nothing crashes and the
    // removal shows at the reboot, as a single loaded library. The clock reads 0.9 after the first
    // reboot, 1.4 after `wait 0.5`, and still 1.4 after the second.
    write("reboot.scenario",
          "app com.example.notes \"Notes\" running\n"
          "boot\nswitcher\nlongpress-card com.example.notes\nwait 0.3\n"
          "expect windows.length == 1\nexpect crashed == false\nexpect crash == null\n"
          "remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\n"
          "reboot\n"
          "expect windows.length == 0\nexpect switcher.visible == false\n"
          "expect loadedLibraries.length == 1\nexpect safeMode == false\nexpect clock ~= 0.9 1e-6\n"
          "wait 0.5\nexpect clock ~= 1.4 1e-6\n"
          "reboot\nexpect clock ~= 1.4 1e-6\nstate end.json\n");
    Outcome outcome = sim({"run", "reboot.scenario", "--out", "out", "--summary"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("  reboot → the overlay window is shown"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("final state at 1.4 s after boot"), std::string::npos) << outcome.out;
    EXPECT_EQ(json_file("out/end.json")["apps"][0]["running"], true);
}

TEST_F(SimCrash, AFatalSignalInALibraryIsReportedWithTheLibraryAndItsFrame) {
    struct Case {
        const char* kind;
        const char* reason;
        const char* signal;
    };
    // The address 0x10 is the 16 that the crashing library writes to.
    const Case cases[] = {
        {"segv", "SIGSEGV (Segmentation fault) at 0x10", "SIGSEGV"},
        {"abort", "SIGABRT (Aborted)", "SIGABRT"},
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's own report stops the home screen like a signal.
        {"overflow", "AddressSanitizer: heap-buffer-overflow", nullptr},
#endif
    };
    const std::string crasher = "/Library/MobileSubstrate/DynamicLibraries/Crasher.dylib";
    write("crasher.scenario", "file " + crasher + " " + VANTRIC_CRASHING_LIBRARY + "\nboot\n");
    // The simulator inherits the variable from this process; it is unset again at once so that no
    // later run sees it.
    auto run = [&](const char* kind) {
        ::setenv("VANTRIC_TEST_CRASH", kind, 1);
        Outcome outcome = sim({"run", "crasher.scenario", "--allow-libraries", "--out", "out"});
        ::unsetenv("VANTRIC_TEST_CRASH");
        return outcome;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Outcome outcome = run(c.kind);
        EXPECT_EQ(outcome.status, crashed_status);
        EXPECT_NE(outcome.err.find(std::string("crasher.scenario:2: the home screen crashed: ") + c.reason +
                                   "\n  in Crasher.dylib: "),
                  std::string::npos)
            << outcome.err;
        json::Value report = json_file("out/crash.json");
        EXPECT_EQ(report["signal"], c.signal ? json::Value(c.signal) : json::Value());
        EXPECT_EQ(report["library"], crasher);
        EXPECT_TRUE(report["clock"].is_null()) << "the device had not booted";
        // The type is checked before `get`, which throws on anything but a string. The name is
        // searched for, not compared, as it may come with its namespace.
        bool frame = false;
        for (const json::Value& f : report["backtrace"])
            frame = frame || (f["library"] == crasher && f["function"].is_string() &&
                              f["function"].get<std::string>().find("crash_as_asked") != std::string::npos);
        EXPECT_TRUE(frame) << report["backtrace"].dump();
    }
    // A process that ends before the run does, with no report, crashed too.
    Outcome exited = run("exit");
    EXPECT_EQ(exited.status, crashed_status);
    EXPECT_NE(exited.err.find("crasher.scenario:2: the home screen crashed: the home screen process exited with status 1 "
                              "before the run ended"),
              std::string::npos)
        << exited.err;
    // The rounds above left a report naming the crasher in the same folder, so a null library also
    // shows that this run wrote its own.
    EXPECT_TRUE(json_file("out/crash.json")["library"].is_null());
}

}  // namespace
