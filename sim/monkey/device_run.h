#pragma once

// One monkey device, run in the process it is called in (a device boots once per
// process): its lines are scenario lines, run one at a time through the same
// command runner and touch input as a scenario's, and after every line that acts
// the invariants (invariants.h) and the campaign's own checks are read from the
// state JSON that `state` prints. A line the runner refuses (a covered or
// off-screen target, a window that is not there) is skipped and counted.
//
// A run either makes its lines (a device drawn from the seed, then `events` events
// from the generator, then the closing: every window closed by a tap on its close
// button, a minimised one restored first, one whose button cannot be reached
// brought back by its title bar, and the device left to settle) or replays given
// lines (a shrinking trial), checking the same.
//
// The run's folder holds:
//   files/        the host files its `file` lines copy in
//   lines.txt     every line, written before it runs (so a crash leaves the line
//                 that crashed as the last), and after a refused one a comment
//                 that starts with refused_mark
//   result.json   at the end: events, refusals, and the violation if one was found
//   crash.jsonl   the home screen's crash report (runner/crash_reporter.h), if it
//                 crashed: the process then ends with device_crashed_exit
//
// Thread rule: main thread only; once per process.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "json/json_value.h"
#include "monkey/invariants.h"
#include "scenario/scenario.h"
#include "scenario/system.h"

namespace sim::monkey {

// The comment line that starts the closing; a refused close tap after it is a
// finding of its own (close-reachable).
inline constexpr const char* closing_mark = "# every window closed";

// The comment after a line the runner refused, with the reason.
inline constexpr const char* refused_mark = "# refused: ";
inline constexpr const char* crash_file = "crash.jsonl";

struct DeviceRunSpec {
    scenario::System system;
    std::uint64_t seed = 0;
    long events = 0;
    // Replay these lines instead of making them.
    std::optional<std::vector<std::string>> replay;
    // The campaign's own checks: `expect` commands, held after every event.
    std::vector<scenario::Command> checks;
    std::filesystem::path folder;
    std::filesystem::path template_dir;
};

struct DeviceRunResult {
    long events = 0;
    long refused = 0;
    std::optional<Violation> violation;
    // The index in lines.txt of the line after which it was found.
    long violation_line = -1;
};

// Runs the device; the exit status of its process: 0 when nothing was found, 1
// with a violation, 2 when the run could not start (the reason on the error
// stream). Writes result.json either way.
int run_device(const DeviceRunSpec& spec);

// Reading a run's folder afterwards (also after a crash).
std::vector<std::string> read_lines(const std::filesystem::path& folder);
std::optional<DeviceRunResult> read_result(const std::filesystem::path& folder);
// The crash reporter's report, when the home screen crashed.
std::optional<json::Value> read_crash(const std::filesystem::path& folder);

}  // namespace sim::monkey
