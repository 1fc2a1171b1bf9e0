#include "verbs/scenario_runner.h"

#include <algorithm>

#include "dispatch/dispatch_control.h"
#include "verbs/verb_table.h"

namespace sim::verbs {

ScenarioRunner::ScenarioRunner(const scenario::Scenario& scenario, runner::RunOptions options, std::ostream& out,
                               std::ostream& err)
    : m_scenario(scenario), m_session(scenario.file, std::move(options), out, err) {}

bool ScenarioRunner::admitted() {
    const auto& commands = m_scenario.commands;
    auto has = [&](scenario::Verb verb) {
        return std::any_of(commands.begin(), commands.end(), [&](const auto& c) { return c.verb == verb; });
    };
    const runner::RunOptions& options = m_session.options();
    if (commands.empty()) m_session.warn("the scenario is empty (only blank lines and comments)");
    else if (!options.boot_if_needed && !has(scenario::Verb::boot))
        return m_session.fail_plain("the scenario never boots: a `boot` line after its settings starts the device");
    if (options.step_screenshots && !has(scenario::Verb::step))
        m_session.warn("--step-screenshots: the scenario has no `step` lines, so no step screenshots are written");
    return true;
}

bool ScenarioRunner::run() {
    if (!admitted()) return false;
    if (m_scenario.commands.empty() && !m_session.options().boot_if_needed) return true;
    if (!m_session.prepare()) return false;
    bool ok = run_lines() && m_session.finish();
    // A failed line's video shows how it came to that.
    return m_session.end_video() && ok;
}

bool ScenarioRunner::run_lines() {
    for (const scenario::Command& command : m_scenario.commands)
        if (!execute(command)) return false;
    return true;
}

bool ScenarioRunner::execute(const scenario::Command& command) {
    const VerbRow& row = verb_row(command.verb);
    bool told = row.effect == Effect::acts || row.effect == Effect::boots;
    // The words are read only for a summary: telling reads the live view tree.
    if (told && m_session.summarising()) m_session.narrate_before(row.handlers->tell(command));
    if (!row.handlers->run(m_session, command)) return false;
    if (told) {
        dispatch_control::run_due();
        m_session.narrate_after();
    }
    return true;
}

}  // namespace sim::verbs
