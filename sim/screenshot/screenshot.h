#pragma once

// Screenshots for the runner: the screen drawn now and written as PNG, through the
// screenshot module (module_abi.h), loaded on first use from the folder of the
// running executable, else from where the build made it. The folders on the way to
// the file are made.
//
// Thread rule: main thread only.

#include <filesystem>
#include <optional>
#include <span>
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

// A picture for a live view (module_abi.h): its pixels as drawn, and its JPEG when
// it changed. The buffers belong to the module and last until the next call.
struct LiveFrame {
    const unsigned char* pixels = nullptr;  // ARGB32, premultiplied, native order
    int width = 0;
    int height = 0;
    int stride = 0;
    std::span<const unsigned char> jpeg;  // empty when unchanged
    bool changed = false;
};

// Draws the screen now; encodes it when it differs from the picture drawn before
// (or `force`). Nothing on success, otherwise the reason.
std::optional<std::string> live_frame(double scale, int quality, bool force, LiveFrame& frame);

// Nothing when the renderer draws at this scale (above 0, at most 8), otherwise the
// reason; checked before anything runs, so a bad scale is a scenario's mistake.
std::optional<std::string> scale_problem(double scale);

}  // namespace sim::screenshot
