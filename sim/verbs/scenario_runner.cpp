/*
 * Drives a parsed scenario from its first command to its last through a CommandRunner, whose
 * Session holds the options, the reboot request and the video. A fresh run checks the scenario as
 * a whole, then prepares, runs the lines, finishes and ends the video, in that order. A resumed
 * run skips those checks and replays settings before it goes on. Progress is sent over the device
 * channel as positions in the command list, counted from 0, not as line numbers of the file.
 */
#include "verbs/scenario_runner.h"

#include <algorithm>
#include <ostream>

#include "runner/device_channel.h"
#include "verbs/verb_table.h"

namespace sim::verbs {

// Keeps references to the scenario and the error stream, so both have to outlive the runner.
ScenarioRunner::ScenarioRunner(const scenario::Scenario& scenario, runner::RunOptions options, std::ostream& out,
                               std::ostream& err)
    : m_scenario(scenario), m_commands(scenario.file, std::move(options), out, err), m_err(err) {}

bool ScenarioRunner::admitted() {
    const auto& commands = m_scenario.commands;
    auto has = [&](scenario::Verb verb) {
        return std::any_of(commands.begin(), commands.end(), [&](const auto& c) { return c.verb == verb; });
    };
    runner::Session& session = m_commands.session();
    const runner::RunOptions& options = session.options();
    // An empty scenario only earns a warning and is not asked for a boot line; run() then decides
    // whether there is anything to do.
    if (commands.empty()) session.warn("the scenario is empty (only blank lines and comments)");
    else if (!options.boot_if_needed && !has(scenario::Verb::boot))
        return session.fail_plain("the scenario never boots: a `boot` line after its settings starts the device");
    if (options.step_screenshots && !has(scenario::Verb::step))
        session.warn("--step-screenshots: the scenario has no `step` lines, so no step screenshots are written");
    return true;
}

bool ScenarioRunner::run() {
    if (m_commands.session().options().resume) return resume();
    if (!admitted()) return false;
    const scenario::System system = scenario::system_of(m_scenario);
    if (auto reason = scenario::excluded_by(m_scenario, system)) {
        m_err << m_scenario.file << ": not run: " << *reason << " (this device: " << scenario::system_label(system) << ")\n";
        // Being left out is a success, and it is settled before prepare().
        return true;
    }
    if (m_scenario.commands.empty() && !m_commands.session().options().boot_if_needed) return true;
    if (!m_commands.prepare()) return false;
    bool ok = run_lines(0);
    // finish() is skipped since the scenario has not ended. end_video() stands first in the `&&`
    // so that it is called even when ok is false.
    if (m_commands.session().reboot_asked()) return m_commands.session().end_video() && ok;
    ok = ok && m_commands.finish();
    // A failed line's video shows how it came to that.
    return m_commands.session().end_video() && ok;
}

bool ScenarioRunner::resume() {
    const runner::Resume& resume = *m_commands.session().options().resume;
    if (!m_commands.prepare()) return false;
    // The settings the device boots with again; its files stay as the lines left them.
    for (std::size_t i = 0; i < resume.from && i < m_scenario.commands.size(); ++i) {
        const scenario::Command& command = m_scenario.commands[i];
        const VerbRow& row = verb_row(command.verb);
        // Of the earlier lines only settings are replayed; a boot, an action or an expectation
        // among them is not run a second time.
        if (row.when == When::before_boot && row.effect == Effect::configures && !m_commands.execute(command)) return false;
    }
    bool ok = run_lines(resume.from);
    if (m_commands.session().reboot_asked()) return m_commands.session().end_video() && ok;
    ok = ok && m_commands.finish();
    return m_commands.session().end_video() && ok;
}

// Runs the commands from position `from` on. False means that a line failed and the later ones
// were not run; true means that the end was reached or a reboot was asked for, which the caller
// tells apart with reboot_asked().
bool ScenarioRunner::run_lines(std::size_t from) {
    runner::Session& session = m_commands.session();
    const int channel = session.options().channel;
    for (std::size_t i = from; i < m_scenario.commands.size(); ++i) {
        // Sent before the command runs, so the other end knows the line under way even if the
        // process ends in the middle of it.
        runner::device_channel::send(channel, json::Value{{"line", i}});
        if (!m_commands.execute(m_scenario.commands[i])) return false;
        // Asked after each command, so nothing behind the reboot line runs in this process. The
        // message carries that line's position and the state to hand on.
        if (session.reboot_asked()) {
            runner::device_channel::send(channel, json::Value{{"reboot", i}, {"carry", runner::resume_value(session.carry(i))}});
            return true;
        }
    }
    return true;
}

}  // namespace sim::verbs
