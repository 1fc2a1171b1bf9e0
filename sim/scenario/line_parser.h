#pragma once

// Reading a command's arguments from its words, once the command word has chosen
// the Verb: numbers and their ranges, options (key=value), identifiers, device paths
// (absolute, never climbing with ".."), and the JSON value of `expect`, taken from
// the line as written. The first mistake is reported, prefixed by the command word
// where that helps ("tap: expected `tap X Y`").
//
// Thread rule: pure functions.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario.h"
#include "scenario/tokenizer.h"

namespace sim::scenario {

// Fills `command` (its verb set from the first word; touch, title and stretch are
// refined by their second word); false with the reason in *error. Host paths are
// made absolute against `folder`.
bool parse_arguments(Command& command, const std::vector<Word>& words, std::string_view line,
                     const std::filesystem::path& folder, std::string* error);

}  // namespace sim::scenario
