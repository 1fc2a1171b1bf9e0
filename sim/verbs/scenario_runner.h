#pragma once

// ScenarioRunner: runs a parsed scenario on one simulated device, once per process,
// line by line (verbs/command_runner.h). Only `wait`, touches and gestures move the
// clock (see the help for each command's share).
//
// A scenario whose `only` lines leave its own system out is not run (a note on the
// error stream says why; the run succeeds).
//
// A line that cannot be done stops the run with "FILE:LINE: what is wrong" on the
// error stream; whatever was written before stays.
//
// Thread rule: main thread only; one runner per process, since a device boots once.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "runner/session.h"
#include "scenario/scenario.h"
#include "verbs/command_runner.h"

namespace sim::verbs {

class ScenarioRunner {
public:
    ScenarioRunner(const scenario::Scenario& scenario, runner::RunOptions options, std::ostream& out, std::ostream& err);
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Runs every line; true when all ran and every expectation held. After a
    // `reboot` on a running device it stops there, true (the supervisor goes on).
    bool run();

    // After run(): whether the device booted, and a screenshot of it now.
    bool booted() const { return m_commands.session().booted(); }
    bool reboot_asked() const { return m_commands.session().reboot_asked(); }
    // Writes a screenshot of the screen now; the reason when it cannot.
    std::optional<std::string> screenshot(const std::filesystem::path& file, double scale) {
        return m_commands.session().screenshot(file, scale);
    }
    // The host path a file name stands for under the output folder, or the reason.
    runner::OutputPath output_path(const std::string& name) const { return m_commands.session().output_path(name); }

private:
    // What the whole scenario shows before anything runs: no boot is an error; an
    // empty scenario, and step screenshots asked of one without steps, are warned of.
    bool admitted();
    // A run that an earlier device process began (runner::Resume).
    bool resume();
    bool run_lines(std::size_t from);

    const scenario::Scenario& m_scenario;
    CommandRunner m_commands;
    std::ostream& m_err;
};

}  // namespace sim::verbs
