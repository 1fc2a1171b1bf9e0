// `vantric-sim monkey` from outside: a short campaign that finds nothing, the same
// again from the same seed, a planted failure (a check that a window breaks)
// shrunk to a short scenario that `vantric-sim run` replays to the same failure,
// and the command line's refusals.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim_process.h"

namespace {

using sim_test::Outcome;
using sim_test::read_file;

// Starts `vantric-sim monkey` as a user would and reads the outcome from its exit status and from
// monkey.json in the --out folder. Status 0 means no findings, 1 means findings and 2 a refused
// command line. A finding names a scenario file, which the second test hands to `vantric-sim run`
// to see the same failure again.
class MonkeyCli : public sim_test::SimProcess {};

TEST_F(MonkeyCli, AShortCampaignRunsEverySystemAskedForAndTheSameSeedRunsTheSame) {
    auto campaign = [&](const std::string& out) {
        // Two systems on two idioms make four combinations, so 600 events come to 150 for each.
        // With at most 100 events to a run, 150 take two runs, the count expected below.
        return sim({"monkey", "--seed", "11", "--events", "600", "--os", "12.5,16.2", "--idiom", "phone,pad", "--jobs", "2",
                    "--run-events", "100", "--out", out, "--template", VANTRIC_DEVICE_TEMPLATE});
    };
    Outcome first = campaign("a");
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("0 findings (crashes 0, hangs 0)"), std::string::npos) << first.out;
    auto report = nlohmann::json::parse(read_file(m_dir / "a" / "monkey.json"));
    ASSERT_EQ(report["systems"].size(), 4u);
    long events = 0;
    for (const auto& system : report["systems"]) {
        EXPECT_GE(system["events"].get<long>(), 150) << system;
        EXPECT_EQ(system["runs"].get<long>(), 2) << system;
        events += system["events"].get<long>();
    }
    EXPECT_GE(events, 600);
    Outcome second = campaign("b");
    ASSERT_EQ(second.status, 0) << second.err;
    // Two jobs work side by side, so this also shows that the order in which they finish leaves
    // the figures for the systems unchanged.
    EXPECT_EQ(nlohmann::json::parse(read_file(m_dir / "b" / "monkey.json"))["systems"], report["systems"]);
}

TEST_F(MonkeyCli, APlantedFailureIsShrunkToAScenarioThatRunReplays) {
    // The check holds on a device with no window and breaks as soon as one opens, so a random run
    // soon finds it.
    Outcome outcome = sim({"monkey", "--seed", "3", "--events", "300", "--os", "15.0", "--idiom", "phone", "--jobs", "2",
                           "--check", "windows.length < 1", "--out", "found", "--template", VANTRIC_DEVICE_TEMPLATE});
    ASSERT_EQ(outcome.status, 1) << outcome.out << outcome.err;
    auto report = nlohmann::json::parse(read_file(m_dir / "found" / "monkey.json"));
    ASSERT_FALSE(report["findings"].empty());
    const auto& finding = report["findings"][0];
    EXPECT_EQ(finding["invariant"], "check windows.length < 1");
    EXPECT_TRUE(finding["replayed"].get<bool>()) << finding;
    // Opening a window takes a few lines: the shrunk run keeps about those.
    EXPECT_LE(finding["eventsAfter"].get<long>(), 6) << finding;
    EXPECT_GT(finding["eventsBefore"].get<long>(), finding["eventsAfter"].get<long>());

    const std::string scenario = finding["scenario"].get<std::string>();
    const std::string text = read_file(m_dir / scenario);
    EXPECT_NE(text.find("--seed 3"), std::string::npos) << text;
    EXPECT_NE(text.find("# Invariant: check windows.length < 1"), std::string::npos) << text;
    // The scenario ends in the broken expectation, so a successful replay is a run that fails,
    // with status 1 and one window counted.
    Outcome replay = sim({"run", scenario, "--template", VANTRIC_DEVICE_TEMPLATE});
    EXPECT_EQ(replay.status, 1) << replay.err;
    EXPECT_NE(replay.err.find("expect windows.length < 1: got 1"), std::string::npos) << replay.err << text;
}

TEST_F(MonkeyCli, RefusesABadCommandLine) {
    // The last word is the bad one in each list, which is why it labels the failure.
    // "windows.length" is refused as a check because it compares nothing.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"monkey", "--events", "0"},
             {"monkey", "--seed", "-1"},
             {"monkey", "--run-events", "x"},
             {"monkey", "--time-limit", "0"},
             {"monkey", "--os", "11.0"},
             {"monkey", "extra"},
             {"monkey", "--check", "windows.length"}}) {
        Outcome outcome = sim(words);
        EXPECT_EQ(outcome.status, 2) << words.back() << ": " << outcome.out << outcome.err;
        EXPECT_FALSE(outcome.err.empty()) << words.back();
    }
}

}  // namespace
