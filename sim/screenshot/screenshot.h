#pragma once

// Screenshots for the runner: the screen drawn now and written as PNG, through the
// screenshot module (module_abi.h), loaded on first use from the folder of the
// running executable, else from where the build made it. The folders on the way to
// the file are made.
//
// Thread rule: main thread only.

#include <filesystem>
#include <optional>
#include <string>

namespace sim::screenshot {

// Nothing on success, otherwise the reason.
std::optional<std::string> write(const std::filesystem::path& file, double scale);

// Nothing when the renderer draws at this scale (above 0, at most 8), otherwise the
// reason; checked before anything runs, so a bad scale is a scenario's mistake.
std::optional<std::string> scale_problem(double scale);

}  // namespace sim::screenshot
