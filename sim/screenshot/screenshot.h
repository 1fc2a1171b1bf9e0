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

// Nothing on success, otherwise the reason. The picture is turned by
// `quarter_turns` quarter turns clockwise (negative: anticlockwise).
std::optional<std::string> write(const std::filesystem::path& file, double scale, int quarter_turns = 0);

// The quarter turns clockwise that set a picture upright for a person who holds the
// interface in `interface_orientation` (UIKit's values; the screen's pixels are
// portrait): landscape right (3, the device's top edge to the left) turns a quarter
// anticlockwise, landscape left (4) a quarter clockwise, upside down (2) a half
// turn; portrait and anything else stay as drawn.
int upright_quarter_turns(long interface_orientation);

// Nothing when the renderer draws at this scale (above 0, at most 8), otherwise the
// reason; checked before anything runs, so a bad scale is a scenario's mistake.
std::optional<std::string> scale_problem(double scale);

}  // namespace sim::screenshot
