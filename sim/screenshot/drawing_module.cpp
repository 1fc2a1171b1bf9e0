/*
 * Finds the shared library that holds the drawing code, opens it and asks its one C symbol for the
 * table of entry points. The search runs once, on the first call of drawing_module, and later
 * calls answer from its kept result, a failure included. Candidates are tried in order and the
 * first that yields a table wins.
 */
#include "screenshot/drawing_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#ifndef VANTRIC_SIM_SCREENSHOT_MODULE
#define VANTRIC_SIM_SCREENSHOT_MODULE "libvantric_sim_screenshots.so"
#endif

namespace sim::screenshot {

namespace fs = std::filesystem;

namespace {

constexpr const char* module_name = "libvantric_sim_screenshots.so";

struct Loaded {
    const drawing::Module* module = nullptr;
    std::string error;
};

fs::path executable_folder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

Loaded load() {
    Loaded loaded;
    std::vector<fs::path> candidates;
    // When the link to the executable cannot be read, only the build's path is tried.
    if (fs::path folder = executable_folder(); !folder.empty()) candidates.push_back(folder / module_name);
    candidates.emplace_back(VANTRIC_SIM_SCREENSHOT_MODULE);
    std::string reasons;
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        // An absent file adds no reason, so with no candidate present the message falls back to
        // "not found".
        if (!fs::exists(candidate, ec)) continue;
        // RTLD_NOW makes unresolved symbols fail here, with a reason, rather than at a later
        // drawing call.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            reasons += (reasons.empty() ? "" : "; ") + candidate.string() + ": " + (reason ? reason : "cannot load");
            continue;
        }
        auto entry = reinterpret_cast<VantricSimDrawingModule>(::dlsym(handle, VANTRIC_SIM_DRAWING_SYMBOL));
        if (entry && (loaded.module = entry())) return loaded;
        reasons += (reasons.empty() ? "" : "; ") + candidate.string() + ": no " + VANTRIC_SIM_DRAWING_SYMBOL;
    }
    loaded.error = "the screenshot module " + std::string(module_name) + " cannot be loaded (" +
                   (reasons.empty() ? "not found next to vantric-sim" : reasons) + ")";
    return loaded;
}

}  // namespace

const drawing::Module* drawing_module(std::string* error) {
    static const Loaded loaded = load();
    if (!loaded.module && error) *error = loaded.error;
    return loaded.module;
}

}  // namespace sim::screenshot
