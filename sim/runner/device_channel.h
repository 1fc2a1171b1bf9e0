#pragma once

// The channel from a device process to its supervisor (runner/supervisor.h): one
// JSON object a line, written whole with write(2) so that a process that dies
// leaves nothing half sent. What a device process says:
//   {"line": INDEX}                 it starts the scenario's command INDEX
//   {"booted": {"loadedLibraries": [...], "safeMode": BOOL}}
//   {"state": STATE}                the state after a command that acted
//   {"reboot": INDEX, "carry": {...}}   it ends for a reboot at command INDEX
//   {"crash": REPORT}               runner/crash_reporter.h
//   {"end": STATUS}                 it exits as the run says, last (one that exits
//                                   without it crashed: a sanitizer, exit() in a library)
//
// Thread rule: a writer per process; the reader in the supervisor.

#include <optional>
#include <string>

#include "json/json_value.h"

namespace sim::runner::device_channel {

// Sends one message; false when the supervisor is gone. No-op for a channel of -1.
bool send(int channel, const json::Value& message);

// Reads whole lines from a descriptor, as they come.
class Reader {
public:
    explicit Reader(int fd) : m_fd(fd) {}
    // The next message, or nothing at the end of the channel (a cut last line and
    // lines that are not JSON objects are dropped).
    std::optional<json::Value> next();

private:
    int m_fd;
    std::string m_buffer;
    bool m_ended = false;
};

}  // namespace sim::runner::device_channel
