#include "screenshot/screenshot.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>

#include "UIKit/UIApplication.h"
#include "render/screen_renderer.h"
#include "screenshot/module_abi.h"

#ifndef VANTRIC_SIM_SCREENSHOT_MODULE
#define VANTRIC_SIM_SCREENSHOT_MODULE "libvantric_sim_screenshots.so"
#endif

namespace sim::screenshot {

namespace fs = std::filesystem;

namespace {

constexpr const char* module_name = "libvantric_sim_screenshots.so";

struct Module {
    VantricSimWriteScreenshot write = nullptr;
    std::string error;
};

fs::path executable_folder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

Module load() {
    Module module;
    std::vector<fs::path> candidates;
    if (fs::path folder = executable_folder(); !folder.empty()) candidates.push_back(folder / module_name);
    candidates.emplace_back(VANTRIC_SIM_SCREENSHOT_MODULE);
    std::string reasons;
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (!fs::exists(candidate, ec)) continue;
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            reasons += (reasons.empty() ? "" : "; ") + candidate.string() + ": " + (reason ? reason : "cannot load");
            continue;
        }
        module.write = reinterpret_cast<VantricSimWriteScreenshot>(::dlsym(handle, VANTRIC_SIM_SCREENSHOT_SYMBOL));
        if (module.write) return module;
        reasons += (reasons.empty() ? "" : "; ") + candidate.string() + ": no " + VANTRIC_SIM_SCREENSHOT_SYMBOL;
    }
    module.error = "the screenshot module " + std::string(module_name) + " cannot be loaded (" +
                   (reasons.empty() ? "not found next to vantric-sim" : reasons) + ")";
    return module;
}

}  // namespace

int upright_quarter_turns(long interface_orientation) {
    switch (interface_orientation) {
        case UIInterfaceOrientationLandscapeRight: return -1;
        case UIInterfaceOrientationLandscapeLeft: return 1;
        case UIInterfaceOrientationPortraitUpsideDown: return 2;
        default: return 0;
    }
}

std::optional<std::string> scale_problem(double scale) {
    // The renderer's own bounds (render::max_scale), checked here without loading it.
    if (!std::isfinite(scale) || scale <= 0) return "the scale must be a number above 0";
    if (scale > render::max_scale) return "the scale must be at most " + std::to_string(static_cast<int>(render::max_scale));
    return std::nullopt;
}

std::optional<std::string> write(const fs::path& file, double scale, int quarter_turns) {
    static const Module module = load();
    if (!module.write) return module.error;
    if (auto problem = scale_problem(scale)) return problem;
    std::error_code ec;
    if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
    char error[512] = {};
    if (!module.write(file.c_str(), scale, quarter_turns, error, sizeof error)) return "cannot write " + file.string() + ": " + error;
    return std::nullopt;
}

}  // namespace sim::screenshot
