#pragma once

// One scenario run on one system in a process of its own (process_pool.h), as
// `vantric-sim run` runs it, recorded line by line (runner/run_record.h), and what
// came of it: passed, failed (a line could not be done or an expectation did not
// hold) or crashed (the home screen crashed, or the process died of a signal).
//
// The run's folder holds everything it leaves:
//   out/          the scenario's own files (state FILE, screenshots) and, after a
//                 crash, the supervisor's crash.json and crash-state.json
//   record.jsonl, parts/   the record: each expectation, the stop, the state (and
//                 picture) at the end of each part
//   stdout.txt, stderr.txt   what the run printed
//
// Thread rule: main thread only.

#include <filesystem>
#include <optional>
#include <string>

#include "json/json_value.h"
#include "runner/device_root.h"
#include "runner/run_record.h"
#include "scenario/scenario.h"
#include "suite/process_pool.h"

namespace sim::suite {

struct SystemRunSpec {
    // Not owned; outlives the run.
    const scenario::Scenario* scenario = nullptr;
    // The system to run it on (its os and idiom lines replaced), or its own.
    std::optional<scenario::System> system;
    std::filesystem::path folder;
    std::filesystem::path template_dir;
    // An expectation that does not hold does not stop the run.
    bool keep_going = false;
    // A picture at the end of each part at this scale, when above 0.
    double picture_scale = 0;
    runner::Libraries libraries = runner::Libraries::refuse;
};

enum class Outcome { passed, failed, crashed, skipped };
const char* outcome_word(Outcome outcome);

struct SystemRunResult {
    Outcome outcome = Outcome::failed;
    // The exit status of the run, -1 when it did not exit by itself.
    int exit_status = -1;
    // Why it failed or crashed, one line (FILE:LINE: ...); or why it was skipped.
    std::string message;
    // What it printed.
    std::string output, errors;
    // After a crash: the supervisor's report and the state at the crash.
    std::optional<json::Value> crash;
    std::optional<json::Value> crash_state;
    runner::RunRecord record;
    double seconds = 0;
};

// The folder's parts (made on the way).
std::filesystem::path run_output_folder(const std::filesystem::path& folder);

Job system_run_job(const SystemRunSpec& spec);
SystemRunResult read_system_run(const SystemRunSpec& spec, const JobEnd& end);

}  // namespace sim::suite
