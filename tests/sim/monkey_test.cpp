// The monkey's pieces on their own: the generator's lines parse as a scenario's,
// runs are reproducible from their seed, delta debugging finds what a planted
// failure needs, and each invariant fires on the state that breaks it and on no
// other.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>

#include "monkey/campaign.h"
#include "monkey/delta_debugging.h"
#include "monkey/device_run.h"
#include "monkey/device_plan.h"
#include "monkey/event_generator.h"
#include "monkey/invariants.h"
#include "verbs/scenario_parser.h"

namespace {

using sim::json::Value;
using namespace sim::monkey;

// Tests the monkey's parts without starting a simulator: states are built by hand and given to the
// generator and the invariant checks, and the end of a run is faked with a few files and a status.
// Generated lines and the `expect` lines of a violation go through the real scenario parser, since
// a finding is only useful if it can be written out and run. Randomness comes from fixed seeds, so
// a failing test fails again in the same way. The delta debugging tests replace the simulator with
// a function that knows which items make a list fail.
Value window_at(double x, double y, double w, double h, bool open = true) {
    return Value{{"bundleIdentifier", "com.example.notes"}, {"title", "Notes"}, {"frame", {x, y, w, h}},
                 {"screenFrame", {x, y, w, h}}, {"isOpen", open}};
}

// States a generator may see: none, a few and many windows (on and far off the
// screen, of no size), the switcher open with cards, a menu, scenes.
std::vector<Value> sample_states() {
    Value plain{{"screen", {0, 0, 390, 844}}, {"windows", Value::array()}};
    Value busy = plain;
    // Extremes on purpose: a window far off the screen and without height, one that is not open,
    // and one smaller than a point.
    busy["windows"] = Value::array({window_at(0, 100, 195, 448), window_at(407780, -833390, 5e6, 0),
                                    window_at(-50, 700, 100, 24, false), window_at(300, 300, 0.5, 0.5)});
    busy["switcher"] = Value{{"visible", true}, {"cards", {{{"bundleIdentifier", "com.example.maps"}}}}};
    busy["quickActionMenu"] = Value{{"visible", true}, {"rows", {{{"title", "Vantric2"}}}}};
    busy["scenes"] = Value::array({Value{{"identifier", "sceneID:com.example.maps-default"}}});
    Value pad = busy;
    pad["screen"] = Value::array({0, 0, 820, 1180});
    // The order matters, as other tests take element 1, the busy phone. The last state has no keys
    // at all, so the generator must cope with lookups that find nothing.
    return {plain, busy, pad, Value::object()};
}

TEST(MonkeyGenerator, MakesOnlyLinesThatParseAsAScenario) {
    const std::vector<Value> states = sample_states();
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
        RandomSource random(RandomSource::derive(99, seed));
        FileNames names;
        // Even seeds give 16.2 with idiom 0 and odd seeds 12.5 with idiom 1, so both ends of the
        // range are planned for.
        const sim::scenario::System system{{seed % 2 ? 12 : 16, seed % 2 ? 5 : 2, 0}, static_cast<long>(seed % 2)};
        DevicePlan plan = plan_device(random, system, names);
        std::string text;
        for (const std::string& line : plan.lines) text += line + "\n";
        EventGenerator generator(random, plan.apps, names);
        for (int i = 0; i < 400; ++i) {
            // The four states take turns whatever the lines did, 100 events each, so a line has to
            // parse even when the state jumps between events.
            const std::string line = generator.next(states[static_cast<std::size_t>(i) % states.size()]).line;
            // Parsed alone first, so that a failure names the one bad line. The whole text is
            // parsed again below, which also catches lines that are fine singly but not together
            // or not after this plan.
            auto alone = sim::verbs::parse_after_boot(line, "event", ".");
            ASSERT_TRUE(alone.scenario) << alone.error << " in `" << line << "`";
            text += line + "\n";
        }
        auto parsed = sim::verbs::parse_scenario(text, "run", ".");
        ASSERT_TRUE(parsed.scenario) << parsed.error;
        // Events need a booted device, so `boot` has to be the line they follow.
        EXPECT_EQ(plan.lines.back(), "boot");
    }
}

TEST(MonkeyGenerator, TheSameSeedMakesTheSameRunAndAnotherSeedAnother) {
    // Makes everything anew from the seed, so that no state is carried from one call to the next.
    auto run = [](std::uint64_t seed) {
        RandomSource random(seed);
        FileNames names;
        DevicePlan plan = plan_device(random, sim::scenario::System{}, names);
        std::vector<std::string> lines = plan.lines;
        EventGenerator generator(random, plan.apps, names);
        for (int i = 0; i < 200; ++i) lines.push_back(generator.next(sample_states()[1]).line);
        return lines;
    };
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
    // A run's seed depends on its system and index, not on the other systems.
    const sim::scenario::System phone{{15, 0, 0}, 0}, pad{{15, 0, 0}, 1};
    // Because a run's seed comes from the campaign's seed, the system and the index alone, adding
    // a system to a campaign leaves the runs of the others as they were.
    EXPECT_EQ(run_seed(1, phone, 3), run_seed(1, phone, 3));
    EXPECT_NE(run_seed(1, phone, 3), run_seed(1, pad, 3));
    EXPECT_NE(run_seed(1, phone, 3), run_seed(1, phone, 4));
}

TEST(MonkeyGenerator, ReachesEveryKindOfEvent) {
    // The fixed seed makes this a steady test and not a matter of luck, but a change to the
    // generator's choices may need more draws to reach the rare words.
    RandomSource random(3);
    FileNames names;
    EventGenerator generator(random, {"com.example.notes"}, names);
    std::set<std::string> words;
    // The busy state is used because it has windows, cards, a menu and a scene, which some kinds
    // of event need as a target.
    for (int i = 0; i < 3000; ++i) {
        const std::string line = generator.next(sample_states()[1]).line;
        // For a line without a space, such as `home`, `find` gives npos and the whole line is the
        // word.
        words.insert(line.substr(0, line.find(' ')));
    }
    for (const char* word : {"tap", "doubletap", "longpress", "drag", "button", "title", "stretch", "switcher", "home",
                             "longpress-card", "quickaction", "orientation", "statusbar", "launch", "terminate",
                             "layers", "scene", "wait", "file", "touch"})
        EXPECT_TRUE(words.count(word)) << word;
}

// A planted failure: the list fails when it holds every one of `needed`.
struct Planted {
    // The length of the full list; its items are the indices from 0 to count - 1, and `needed`
    // must lie within them.
    std::size_t count;
    std::set<std::size_t> needed;
};

class DeltaDebugging : public testing::TestWithParam<Planted> {};

TEST_P(DeltaDebugging, FindsExactlyWhatThePlantedFailureNeeds) {
    const Planted planted = GetParam();
    // Extra items never mend the failure, so there is exactly one smallest failing list, `needed`
    // itself, and the test can ask for equality.
    auto fails = [&](const Subset& subset) {
        std::set<std::size_t> held(subset.begin(), subset.end());
        for (std::size_t item : planted.needed)
            if (!held.count(item)) return false;
        return true;
    };
    Shrunk shrunk = delta_debug(
        planted.count,
        [&](const std::vector<Subset>& candidates) -> std::optional<std::size_t> {
            // Candidates come in batches, and the answer is the index of one that fails, or
            // nothing when none does. The caller may then continue from that one.
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (fails(candidates[i])) return i;
            return std::nullopt;
        },
        100'000);
    // Compared as sets, since the order of the kept items is not what is tested here.
    EXPECT_EQ(std::set<std::size_t>(shrunk.kept.begin(), shrunk.kept.end()), planted.needed);
    EXPECT_FALSE(shrunk.exhausted);
}

// Covers the first item, the last, a list of one that cannot shrink, neighbours mixed with distant
// items in a list of odd length, and a single item in a long list.
INSTANTIATE_TEST_SUITE_P(Planted, DeltaDebugging,
                         testing::Values(Planted{200, {3, 17}}, Planted{200, {0}}, Planted{200, {199}},
                                         Planted{1, {0}}, Planted{57, {10, 11, 12, 40, 56}}, Planted{1000, {500}}),
                         [](const testing::TestParamInfo<Planted>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants them unique. The first case becomes
                             // "of200_needs_3_17".
                             std::string name = "of" + std::to_string(info.param.count) + "_needs";
                             for (std::size_t item : info.param.needed) name += "_" + std::to_string(item);
                             return name;
                         });

TEST(DeltaDebuggingBudget, StopsAtTheBudgetWithAListThatStillFails) {
    // Six tries cannot finish the work: even if each one halved the list, 500 items would still be
    // about 8. What comes back must therefore be a partial result that still holds item 250.
    Shrunk shrunk = delta_debug(
        500,
        [](const std::vector<Subset>& candidates) -> std::optional<std::size_t> {
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (std::count(candidates[i].begin(), candidates[i].end(), std::size_t(250))) return i;
            return std::nullopt;
        },
        6);
    EXPECT_TRUE(shrunk.exhausted);
    EXPECT_LE(shrunk.tries, 6u);
    EXPECT_TRUE(std::count(shrunk.kept.begin(), shrunk.kept.end(), std::size_t(250)));
}

Value settled_state() {
    // Also serves as the boot state that later ones are measured against. The 3 under
    // FWPassthroughWindow are there from the start, so a count is judged by its growth since boot
    // and not by being zero.
    return Value{{"idiom", "phone"}, {"idle", true}, {"overlay", {{"subviews", Value::array()}}},
                 {"windows", Value::array()}, {"switcher", {{"visible", false}}},
                 {"quickActionMenu", {{"visible", false}}},
                 {"live", {{"FWWindowView", 0}, {"FWPassthroughWindow", 3}, {"UIButton", 0}}}};
}

struct InvariantCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table may not capture anything.
    void (*change)(Value& state);
    const char* invariant;  // "" for none
};

// Most broken states stand next to a close relative that must pass, which pins down the conditions
// of a check as well as its rule: the device is idle, the switcher is hidden and there is an
// overlay.
const InvariantCase s_invariant_cases[] = {
    {"a settled device", [](Value&) {}, ""},
    {"an open window", [](Value& s) {
         // An open window shows in three places, and they have to agree: the list of windows, the
         // overlay's subviews and the count of live views.
         s["windows"].push_back(window_at(0, 100, 195, 448));
         s["overlay"]["subviews"].push_back("FWWindowView");
         s["live"]["FWWindowView"] = 1;
     }, ""},
    {"a window of no width", [](Value& s) {
         // The live count is raised along with the list, so that the frame is the only thing wrong
         // and `live-windows` has no cause to fire.
         s["windows"].push_back(window_at(0, 100, 0, 448));
         s["live"]["FWWindowView"] = 1;
     }, "window-frames"},
    {"a window at infinity", [](Value& s) {
         s["windows"].push_back(window_at(INFINITY, 100, 10, 10));
         s["live"]["FWWindowView"] = 1;
     }, "window-frames"},
    {"a plain view in the overlay", [](Value& s) { s["overlay"]["subviews"].push_back("UIView"); }, "overlay-contents"},
    {"a pad's root view in the overlay", [](Value& s) {
         // The same view class is accepted in the overlay here because the idiom is pad.
         s["idiom"] = "pad";
         s["overlay"]["subviews"].push_back("FWPassthroughView");
     }, ""},
    {"a window view alive without its window", [](Value& s) { s["live"]["FWWindowView"] = 1; }, "live-windows"},
    {"the same while an animation runs", [](Value& s) {
         // One window view too many, as in the case before, but a closing animation may still hold
         // it, so nothing is reported until the device is idle.
         s["live"]["FWWindowView"] = 1;
         s["idle"] = false;
     }, ""},
    {"a host view left with no window", [](Value& s) { s["live"]["_UIContextLayerHostView"] = 1; }, "closed-windows-freed"},
    {"a button more than at boot", [](Value& s) { s["live"]["UIButton"] = 1; }, "closed-windows-freed"},
    {"a product object more than at boot", [](Value& s) { s["live"]["FWFlexHelper"] = 1; }, "closed-windows-freed"},
    {"the same while the switcher shows", [](Value& s) {
         s["live"]["UIButton"] = 1;
         s["switcher"]["visible"] = true;
     }, ""},
    {"a host view with no overlay at all", [](Value& s) {
         // A null overlay, unlike one with an empty list of subviews, means there is nothing to
         // compare the host view with.
         s["overlay"] = nullptr;
         s["live"]["_UIKeyboardLayerHostView"] = 1;
     }, ""},
};

TEST(MonkeyInvariants, EachFiresOnTheStateThatBreaksItAndNoOther) {
    const Value boot = settled_state();
    for (const InvariantCase& c : s_invariant_cases) {
        Value state = settled_state();
        c.change(state);
        auto violation = check_state(state, boot);
        // `check_state` gives at most one violation, so each case must break a single rule for
        // this comparison to be clear.
        EXPECT_EQ(violation ? violation->invariant : "", c.invariant) << c.what;
        if (violation) {
            EXPECT_FALSE(violation->expect_lines.empty()) << c.what;
        }
        for (const std::string& line : violation ? violation->expect_lines : std::vector<std::string>{}) {
            // These lines end up in a scenario after `boot`, so one that does not parse would make
            // the finding impossible to replay.
            auto parsed = sim::verbs::parse_after_boot(line, "expect", ".");
            EXPECT_TRUE(parsed.scenario) << c.what << ": " << parsed.error;
        }
    }
}

TEST(MonkeyInvariants, ACloseTapThatLeavesItsWindowOpenIsFound) {
    Value before = settled_state();
    // Two windows with the same frame, so only the index tells them apart.
    before["windows"].push_back(window_at(0, 100, 195, 448));
    before["windows"].push_back(window_at(0, 100, 195, 448));
    EXPECT_FALSE(check_close(before, 1, false));
    auto violation = check_close(before, 1, true);
    ASSERT_TRUE(violation);
    EXPECT_EQ(violation->invariant, "close-button");
    // Two windows before the tap, less the one that should have closed, leave the 1 in this line.
    EXPECT_EQ(violation->expect_lines, std::vector<std::string>{"expect windows.length == 1"});
    // A window that was not there was never tapped.
    EXPECT_FALSE(check_close(before, 5, true));
}

class MonkeyRunEnd : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantric-monkey-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The run gets a subfolder of the temporary one, which is why TearDown removes the parent.
        m_folder = std::filesystem::path(pattern) / "run";
        std::filesystem::create_directories(m_folder);
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before it is read. The last of these lines is the one a crash is put down to.
        std::ofstream(m_folder / "lines.txt") << "os 15.0\nboot\ntap 1 2\n";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder.parent_path()); }
    // Stands in for a finished process: no child is started, and the verdict comes from this
    // status or signal and the files in the folder. The event counts and the problem text are not
    // looked at.
    std::optional<Finding> end_with(int exit_status, int signal) {
        sim::suite::JobEnd end;
        end.exit_status = exit_status;
        end.signal = signal;
        long events = 0, refused = 0;
        std::string problem;
        return read_run_end(m_folder, end, &events, &refused, &problem);
    }
    std::filesystem::path m_folder;
};

TEST_F(MonkeyRunEnd, ASignalIsACrashAtTheLastLineAndTheTimeLimitsSignalAHang) {
    std::ofstream(error_file(m_folder)) << "fatal: -[SBAppLayout rolesToLayoutItemsMap]: unrecognised selector\n";
    auto crash = end_with(-1, SIGABRT);
    ASSERT_TRUE(crash);
    EXPECT_EQ(crash->kind, "crash");
    EXPECT_NE(crash->message.find("rolesToLayoutItemsMap"), std::string::npos) << crash->message;
    EXPECT_EQ(crash->lines.back(), "tap 1 2");
    // The files are the same as for the crash above, error text included, so the signal alone
    // makes this a hang.
    auto hang = end_with(-1, SIGALRM);
    ASSERT_TRUE(hang);
    EXPECT_EQ(hang->kind, "hang");
    // A sanitizer's report ends the process with status 1 before the result is written.
    auto reported = end_with(1, 0);
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->kind, "crash");
}

TEST_F(MonkeyRunEnd, TheCrashReportersReasonNamesTheCrash) {
    // The address at the end of the reason differs from run to run, and the last check below wants
    // it gone from `crash_reason`.
    std::ofstream(m_folder / crash_file)
        << R"({"crash": {"reason": "objc: -[SBAppLayout rolesToLayoutItemsMap]: unrecognized selector sent to instance 0x5f10", )"
        << R"("library": "/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib"}})" << "\n";
    auto crash = end_with(70, 0);
    ASSERT_TRUE(crash);
    EXPECT_EQ(crash->kind, "crash");
    EXPECT_NE(crash->message.find("the home screen crashed: objc: -[SBAppLayout rolesToLayoutItemsMap]"), std::string::npos);
    EXPECT_NE(crash->message.find("(in /Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib)"), std::string::npos);
    // Two crashes of one fault match, whatever the addresses.
    EXPECT_EQ(crash->crash_reason.find("0x"), std::string::npos) << crash->crash_reason;
}

TEST_F(MonkeyRunEnd, ACleanRunIsNoFinding) {
    // Needs both parts: the result file and status 0 with no signal.
    std::ofstream(m_folder / "result.json") << R"({"events": 1, "refused": 0})";
    EXPECT_FALSE(end_with(0, 0));
}

}  // namespace
