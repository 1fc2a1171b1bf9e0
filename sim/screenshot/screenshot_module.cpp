// The screenshot module: the renderer behind one C entry point (module_abi.h).

#include <cstring>
#include <string>

#include "render/frame.h"
#include "render/screen_renderer.h"
#include "screenshot/module_abi.h"

namespace {

bool fail(const std::string& reason, char* error, std::size_t error_size) {
    if (error && error_size) {
        std::size_t n = std::min(reason.size(), error_size - 1);
        std::memcpy(error, reason.data(), n);
        error[n] = '\0';
    }
    return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool vantric_sim_write_screenshot(const char* path, double scale,
                                                                                   int quarter_turns, char* error,
                                                                                   std::size_t error_size) {
    if (!path || !*path) return fail("no file name", error, error_size);
    if (auto problem = render::scale_problem(scale)) return fail(*problem, error, error_size);
    auto frame = render::render_screen(scale);
    if (!frame) return fail("the screen cannot be drawn (no screen, or too large at this scale)", error, error_size);
    if (quarter_turns % 4 != 0) {
        frame = frame->turned(quarter_turns);
        if (!frame) return fail("the picture cannot be turned (out of memory)", error, error_size);
    }
    if (auto problem = render::write_png(*frame, path)) return fail(*problem, error, error_size);
    return true;
}
