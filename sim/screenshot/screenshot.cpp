/*
 * Stands between the runner and the drawing module: each drawing call fetches the module's table,
 * checks the scale and only then enters the module. Failures come back as text, and an empty
 * optional means success. Nothing is drawn or kept here.
 */
#include "screenshot/screenshot.h"

#include <cmath>

#include "UIKit/UIApplication.h"
#include "render/screen_renderer.h"
#include "screenshot/drawing_module.h"

namespace sim::screenshot {

namespace fs = std::filesystem;

int upright_quarter_turns(long interface_orientation) {
    switch (interface_orientation) {
        case UIInterfaceOrientationLandscapeRight: return -1;
        case UIInterfaceOrientationLandscapeLeft: return 1;
        case UIInterfaceOrientationPortraitUpsideDown: return 2;
        default: return 0;
    }
}

// NaN needs the isfinite test, since it is neither at most 0 nor above the maximum and would pass
// both comparisons.
std::optional<std::string> scale_problem(double scale) {
    // The renderer's own bounds (render::max_scale), checked here without loading it.
    if (!std::isfinite(scale) || scale <= 0) return "the scale must be a number above 0";
    if (scale > render::max_scale) return "the scale must be at most " + std::to_string(static_cast<int>(render::max_scale));
    return std::nullopt;
}

std::optional<std::string> write(const fs::path& file, double scale, int quarter_turns) {
    std::string error;
    const drawing::Module* module = drawing_module(&error);
    if (!module) return error;
    if (auto problem = scale_problem(scale)) return problem;
    std::error_code ec;
    // A bare file name has an empty parent and needs no folder. With `ec` a failure does not
    // throw, and the write below then reports its own reason.
    if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
    if (auto problem = module->write_screenshot(file.string(), scale, quarter_turns))
        return "cannot write " + file.string() + ": " + *problem;
    return std::nullopt;
}

std::optional<std::string> live_frame(double scale, int quality, bool force, LiveFrame& frame) {
    std::string error;
    const drawing::Module* module = drawing_module(&error);
    if (!module) return error;
    if (auto problem = scale_problem(scale)) return problem;
    drawing::LiveFrame drawn;
    if (auto problem = module->live_frame(scale, quality, force, &drawn)) return problem;
    // Only pointers and sizes are copied, not pixels; on an earlier return `frame` keeps what it
    // held.
    frame.pixels = drawn.pixels;
    frame.width = drawn.width;
    frame.height = drawn.height;
    frame.stride = drawn.stride;
    frame.jpeg = std::span<const unsigned char>(drawn.jpeg, drawn.jpeg_size);
    frame.changed = drawn.changed;
    return std::nullopt;
}

}  // namespace sim::screenshot
