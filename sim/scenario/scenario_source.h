#pragma once

// Reading a scenario's text before it is parsed: from a regular file, or from the
// standard input for "-", never more than max_scenario_bytes; and only text (UTF-8
// without NUL or other control characters than tab, carriage return and line feed;
// a leading byte-order mark is skipped). Anything else is refused with one line
// that says why, so that a FIFO does not block, a device such as /dev/zero does not
// fill the memory, and a binary file does not print its bytes.
//
// Thread rule: pure functions (the standard input is read once).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sim::scenario {

// 1 MiB: about ten thousand times the longest bundled scenario.
inline constexpr std::size_t max_scenario_bytes = std::size_t(1) << 20;

// The name a scenario read from the standard input goes by in messages.
inline constexpr const char* standard_input_name = "<stdin>";

struct ScenarioSource {
    std::optional<std::string> text;
    // "FILE: why" when there is no text.
    std::string error;
};

// `path` "-" reads the standard input.
ScenarioSource read_scenario_source(const std::string& path);

// Why the bytes are not a scenario's text ("not UTF-8 text (line 3)"); nothing
// when they are.
std::optional<std::string> text_problem(std::string_view bytes);

}  // namespace sim::scenario
