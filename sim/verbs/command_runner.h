#pragma once

// CommandRunner: runs parsed commands one at a time on one simulated device
// (runner/session.h) through the verb table, as a scenario's lines run: settings are
// gathered before `boot`; `boot` boots the home screen with the product libraries;
// every command that acts is told in the summary and followed by the work due at
// that instant; reading commands and steps take no time. ScenarioRunner runs a whole
// scenario with it; the monkey and the benchmarks feed it commands of their own.
//
// A command that cannot be done is reported as "FILE:LINE: what is wrong" on the
// error stream and answers false; the device stays as it is, usable for the next.
//
// Thread rule: main thread only; one runner per process, since a device boots once.

#include <iosfwd>
#include <string>

#include "runner/session.h"
#include "scenario/scenario.h"

namespace sim::verbs {

class CommandRunner {
public:
    // `file` names the commands' source in messages.
    CommandRunner(std::string file, runner::RunOptions options, std::ostream& out, std::ostream& err);
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Makes the device root; false once reported.
    bool prepare() { return m_session.prepare(); }
    // Runs one command; true when it was done (an expectation held).
    bool execute(const scenario::Command& command);
    // The end of a run (runner/session.h).
    bool finish() { return m_session.finish(); }

    runner::Session& session() { return m_session; }
    const runner::Session& session() const { return m_session; }

private:
    runner::Session m_session;
};

}  // namespace sim::verbs
