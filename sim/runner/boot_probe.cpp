/*
 * Builds a device with a single app, boots it and checks the outcome; a step that fails returns
 * its text at once, and an empty optional means success.
 */
#include "runner/boot_probe.h"

#include "dispatch/dispatch_control.h"
#include "runner/device_root.h"
#include "springboard/device.h"
#include "state/inspector.h"

namespace sim::runner {

std::optional<std::string> boot_until_overlay(const std::filesystem::path& template_dir) {
    std::string error;
    auto root = DeviceRoot::make_fresh(template_dir, &error);
    if (!root) return error;
    springboard::DeviceConfig config;
    config.root = root->path().string();
    springboard::AppConfig notes;
    notes.bundle_identifier = "com.example.notes";
    notes.display_name = "Notes";
    notes.running_at_boot = true;
    config.apps.push_back(notes);
    auto report = springboard::boot(config, &error);
    if (!report) return "boot: " + error;
    // Work that the boot left due on the main queue runs here, before the overlay window is looked
    // for.
    dispatch_control::run_due();
    if (!inspect::overlay_window()) return "no overlay window after boot";
    if (report->loader.loaded.size() < 2)
        return "only " + std::to_string(report->loader.loaded.size()) + " of the two product libraries loaded";
    return std::nullopt;
}

}  // namespace sim::runner
