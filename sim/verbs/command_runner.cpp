#include "verbs/command_runner.h"

#include "dispatch/dispatch_control.h"
#include "verbs/verb_table.h"

namespace sim::verbs {

CommandRunner::CommandRunner(std::string file, runner::RunOptions options, std::ostream& out, std::ostream& err)
    : m_session(std::move(file), std::move(options), out, err) {}

bool CommandRunner::execute(const scenario::Command& command) {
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
