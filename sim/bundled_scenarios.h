#pragma once

// The scenarios the binary carries, so that `vantric-sim demo` works from any
// folder and from an installed copy: the text of sim/scenarios/demo.scenario, and
// of sim/scenarios/serve.scenario, the device `serve` shows without a scenario.

#include <cstddef>
#include <string_view>

namespace sim {

extern const char demo_scenario_text[];
extern const std::size_t demo_scenario_text_size;

inline std::string_view demo_scenario() { return {demo_scenario_text, demo_scenario_text_size}; }

extern const char serve_scenario_text[];
extern const std::size_t serve_scenario_text_size;

inline std::string_view serve_scenario() { return {serve_scenario_text, serve_scenario_text_size}; }

}  // namespace sim
