#pragma once

// Campaign: the runs of a monkey campaign over its systems (OS version x idiom),
// each run a device of its own in a process of its own (the process pool), several
// at once, each with a time limit (a run that outlives it is a hang). A run's
// folder is removed when it found nothing; a run that found something becomes a
// finding: an invariant that failed, a crash (the home screen's crash reporter,
// runner/crash_reporter.h, reported one; or the process died otherwise, of a
// signal or without its result) or a hang.
//
// Runs are drawn from the campaign's seed and their system alone, so the same seed
// gives the same runs on a system whichever others run beside it.
//
// Thread rule: main thread only (it forks).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scenario/scenario.h"
#include "scenario/system.h"
#include "suite/process_pool.h"

namespace sim::monkey {

struct CampaignSpec {
    std::uint64_t seed = 1;
    long events = 0;
    long run_events = 0;
    std::vector<scenario::System> systems;
    int jobs = 1;
    double time_limit_seconds = 60;
    std::vector<scenario::Command> checks;
    std::filesystem::path work_folder;
    std::filesystem::path template_dir;
};

struct Finding {
    scenario::System system;
    long run = 0;
    std::uint64_t run_seed = 0;
    long run_events = 0;
    // The invariant's name, "crash" or "hang"; and what was seen.
    std::string kind;
    std::string message;
    // Every line the run ran, the failing one last; the first violation's
    // expect lines (none for a crash or a hang).
    std::vector<std::string> lines;
    std::vector<std::string> expect_lines;
    // A crash's exit and reason, which a shrinking trial must match.
    int signal = 0;
    int exit_status = 0;
    std::string crash_reason;
    // The run's folder, which holds its host files.
    std::filesystem::path folder;
};

// A window whose close button the closing cannot reach, even after bringing it
// back by its title bar (a theme may put the button anywhere, or make it of no
// size): counted apart, as a note, not a failure.
bool is_note(const Finding& finding);

struct SystemTally {
    scenario::System system;
    long events = 0;
    long runs = 0;
    long refused = 0;
    long findings = 0;
    long unreachable = 0;
};

struct CampaignResult {
    std::vector<SystemTally> tallies;
    // Every finding, and the first few notes of each system.
    std::vector<Finding> findings;
    // Runs that could not start (their reasons).
    std::vector<std::string> problems;
    double seconds = 0;
};

// The seed of run `index` on `system`.
std::uint64_t run_seed(std::uint64_t campaign_seed, const scenario::System& system, long index);

CampaignResult run_campaign(const CampaignSpec& spec);

// What one device process came to, read from its folder and its end: used by the
// campaign and by the shrinking trials. Nothing when it found nothing; a finding
// without its system and run otherwise.
std::optional<Finding> read_run_end(const std::filesystem::path& folder, const suite::JobEnd& end, long* events,
                                    long* refused, std::string* problem);

// A job that runs `work` in a child under the time limit (SIGALRM ends it), its
// output and error streams into `folder` + ".out" and ".err" (beside the folder,
// which the work makes).
suite::Job limited_job(std::function<int()> work, const std::filesystem::path& folder, double time_limit_seconds);
std::filesystem::path error_file(const std::filesystem::path& folder);
// The job's work under the time limit, its streams where they were.
suite::Job with_time_limit(suite::Job job, double time_limit_seconds);

}  // namespace sim::monkey
