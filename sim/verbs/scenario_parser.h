#pragma once

// Parsing a scenario file into commands, before anything runs, by the verb table:
// an unknown command, a bad number, a word out of place, a setting after `boot` or
// an action before it is reported as "FILE:LINE: what is wrong" and nothing of the
// scenario runs. What can only be known on the device (a file that is missing, a
// card or window that does not exist, an expectation that fails) is the runner's to
// report.
//
// Thread rule: pure functions.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "scenario/scenario.h"

namespace sim::verbs {

struct ParseOutcome {
    std::optional<scenario::Scenario> scenario;
    // "FILE:LINE: what is wrong" when there is no scenario.
    std::string error;
};

// `file_name` names the file in messages; `folder` is where host paths of `file`
// lines are taken from.
ParseOutcome parse_scenario(std::string_view text, const std::string& file_name, const std::filesystem::path& folder);

// One line for a device that is running (the live page's commands): a verb that
// acts, read as in a file; anything else is an error.
ParseOutcome parse_live_command(std::string_view line, const std::string& file_name);

// Lines of a scenario whose `boot` came before them (the monkey's events): what may
// stand after boot, read as in a file; a setting or a second boot is an error.
ParseOutcome parse_after_boot(std::string_view text, const std::string& file_name, const std::filesystem::path& folder);

// Reads and parses a scenario file ("-": the standard input, with host paths taken
// from the current folder); a file that cannot be read, or is not a scenario's text
// (scenario/scenario_source.h), is reported as "FILE: why".
ParseOutcome parse_scenario_file(const std::filesystem::path& path);

}  // namespace sim::verbs
