#include "verbs/command_runner.h"

#include "dispatch/dispatch_control.h"
#include "verbs/verb_table.h"

namespace sim::verbs {

CommandRunner::CommandRunner(std::string file, runner::RunOptions options, std::ostream& out, std::ostream& err)
    : m_session(std::move(file), std::move(options), out, err) {}

namespace {

// What a scenario may do after a crash it foresaw, before a reboot: read the state
// at the crash, change the device's files and settings for the next boot, reboot.
bool runs_after_crash(const scenario::Command& command, const VerbRow& row) {
    return row.effect == Effect::configures || row.effect == Effect::boots || row.effect == Effect::marks ||
           command.verb == scenario::Verb::expect || command.verb == scenario::Verb::state;
}

}  // namespace

bool CommandRunner::execute(const scenario::Command& command) {
    const VerbRow& row = verb_row(command.verb);
    if (m_session.crashed() && !runs_after_crash(command, row))
        return m_session.fail(command, runner::command_word(command) + ": the home screen crashed at line " +
                                           std::to_string(m_session.crash_line()) +
                                           " and has not booted again (`reboot` boots it)");
    // A running device's reboot ends this process; the next one tells it.
    if (command.verb == scenario::Verb::reboot && m_session.booted()) return row.handlers->run(m_session, command);
    bool told = row.effect == Effect::acts || row.effect == Effect::boots;
    // The words are read only for a summary: telling reads the live view tree.
    if (told && m_session.summarising()) m_session.narrate_before(row.handlers->tell(command));
    if (!row.handlers->run(m_session, command)) return false;
    if (told) {
        dispatch_control::run_due();
        m_session.narrate_after();
        m_session.report_state();
    }
    return true;
}

}  // namespace sim::verbs
