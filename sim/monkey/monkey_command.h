#pragma once

// `vantric-sim monkey`: a campaign of random devices and person-like events over
// every system asked for (campaign.h), each finding shrunk to a short scenario
// that `vantric-sim run` replays to the same failure (shrinking.h), a table of
// what ran, and monkey.json.
//
// Exit status 0 when nothing was found, 1 with findings, 2 for a bad command line
// or a campaign that could not run.
//
// Thread rule: main thread only (it forks).

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/os_version.h"

namespace sim::monkey {

struct MonkeyOptions {
    std::uint64_t seed = 1;
    long events = 10'000;
    long run_events = 200;
    std::vector<device::OSVersion> os_versions;
    std::vector<long> idioms;
    int jobs = 1;
    // Findings, and monkey.json, go here (made when needed).
    std::filesystem::path out_dir = "monkey-findings";
    std::filesystem::path template_dir;
    double time_limit_seconds = 60;
    // `PATH OP VALUE` checks of the user's, held after every event as `expect`.
    std::vector<std::string> checks;
    // Findings shrunk at most (the first of each invariant and system first).
    int shrink_limit = 10;
};

int run_monkey(const MonkeyOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim::monkey
