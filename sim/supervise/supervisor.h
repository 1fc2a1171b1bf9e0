#pragma once

// The supervisor of a run: `vantric-sim run` (and demo, shot, and each run of matrix
// and test) makes the device root here and boots every device in a device process
// of its own, as the home screen is a process of its own on a device. The device
// process runs the scenario's lines and tells the supervisor how far it got over a
// channel (runner/device_channel.h). When the simulated home screen crashes
// (runner/crash_reporter.h), the supervisor, which is still standing, says so:
//
//   FILE:LINE: the home screen crashed: REASON
//     in Vantric2.dylib: FUNCTION at FILE:LINE      (the last product frames)
//
// writes crash.json (the report with the scenario's file, line and source, the
// libraries that were loaded and whether the next boot is in safe mode) and
// crash-state.json (the state after the last line that acted) under --out, appends
// the crash to the run's record, and marks the device root for safe mode when
// libraries of the dynamic-library folder were loaded. The run then stops with exit
// status crashed_exit_status, unless the next line is an `expect` of `crashed` or
// `crash...`: the scenario foresaw it, and a new device process goes on from that
// line with the state at the crash until a `reboot` boots the device again.
//
// `reboot` on a running device ends its process; the next one boots from that line
// on the same root, the clock going on (runner::Resume).
//
// Thread rule: the process's only thread (it forks).

#include <functional>
#include <iosfwd>

#include "runner/session.h"
#include "scenario/scenario.h"

namespace sim::verbs {
class ScenarioRunner;
}

namespace sim::supervise {

// The exit status of a run whose home screen crashed where the scenario did not
// foresee it (1 is an expectation that did not hold, 2 a bad command line).
inline constexpr int crashed_exit_status = 3;

// In the last device process, after every line ran: what a command adds (shot's
// picture); its answer is the exit status.
using AfterRun = std::function<int(verbs::ScenarioRunner&)>;

// Runs the scenario; the exit status (0, 1 when a line failed or an expectation did
// not hold, crashed_exit_status).
int run(const scenario::Scenario& scenario, runner::RunOptions options, std::ostream& out, std::ostream& err,
        const AfterRun& after = {});

}  // namespace sim::supervise
