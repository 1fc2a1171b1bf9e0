#pragma once

// The one entry point of the screenshot module (libvantric_sim_screenshots.so),
// which carries the renderer and its cairo and pango libraries. The simulator loads
// it on its first screenshot, so runs that draw nothing do not pay for loading the
// drawing libraries at process start.
//
// Draws the screen as it is now at `scale` pixels per point, turns the picture by
// `quarter_turns` quarter turns clockwise, and writes it as a PNG file at `path`.
// Answers true on success; otherwise false with the reason, cut to
// fit, in `error` (NUL-terminated). Main thread only.

#include <cstddef>

#define VANTRIC_SIM_SCREENSHOT_SYMBOL "vantric_sim_write_screenshot"

extern "C" {
using VantricSimWriteScreenshot = bool (*)(const char* path, double scale, int quarter_turns, char* error,
                                           std::size_t error_size);
}
