#pragma once

// Shrinking a finding: delta debugging (delta_debugging.h) over its events, then
// over its device settings (apps, files, classes; the system and `boot` stay),
// each candidate replayed on a fresh device in a process of its own under the
// time limit, several at once. A candidate still fails when it fails in the same
// way: the same invariant first, or a crash with the same reason, or a hang.
//
// Then the finding is written as a scenario (`--out`/SYSTEM-runN/monkey.scenario,
// with the host files it copies in under files/): a header with the seed and the
// invariant named, its lines, and the invariant's `expect` lines at the instant it
// failed; and `vantric-sim run`'s way of running it (a scenario runner in a
// process of its own) replays it, to show that it fails there too.
//
// Thread rule: main thread only (it forks).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "monkey/campaign.h"

namespace sim::monkey {

struct ShrinkSpec {
    int jobs = 1;
    double time_limit_seconds = 60;
    std::vector<scenario::Command> checks;
    std::filesystem::path work_folder;
    std::filesystem::path template_dir;
    // Candidates tried at most (fewer for a hang, each of which takes the limit).
    std::size_t budget = 2000;
};

struct ShrunkFinding {
    std::vector<std::string> lines;
    std::vector<std::string> expect_lines;
    std::string message;
    long events_before = 0;
    long events_after = 0;
    std::size_t tries = 0;
    bool exhausted = false;
};

ShrunkFinding shrink_finding(const Finding& finding, const ShrinkSpec& spec);

struct WrittenFinding {
    std::filesystem::path scenario;
    // How `vantric-sim run` ended on it, and whether that is the same failure.
    std::string replay_message;
    bool replayed = false;
};

// `command` is the campaign's command line for the header.
WrittenFinding write_finding(const Finding& finding, const ShrunkFinding& shrunk, std::uint64_t campaign_seed,
                             const std::filesystem::path& out_dir, const ShrinkSpec& spec);

}  // namespace sim::monkey
