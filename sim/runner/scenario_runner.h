#pragma once

// ScenarioRunner: runs a parsed scenario on one simulated device, once per process.
//
// The device root is made first (a fresh copy of the template, or --device DIR);
// lines before `boot` gather the device's configuration and change its files;
// `boot` boots the home screen with the product libraries (springboard::boot) and
// runs what is due at that instant, so the overlay window is up; every later line
// acts as a person or the system would (runner/person.h, springboard's host
// control) or reads the state. Only `wait`, touches and gestures move the clock
// (see help_text() for each command's share).
//
// A line that cannot be done (a missing file or card or window, an expectation
// that does not hold) stops the run with "FILE:LINE: what is wrong" on the error
// stream; whatever was written before stays.
//
// Thread rule: main thread only; one runner per process, since a device boots once.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "json/json_value.h"
#include "scenario/scenario.h"

namespace sim::runner {

struct RunOptions {
    // Where relative state, tree and screenshot file names go.
    std::filesystem::path out_dir = ".";
    std::filesystem::path template_dir;
    // Use and keep this device root instead of a fresh one.
    std::optional<std::filesystem::path> device_dir;
    // Keep the fresh device root (its path goes to the error stream).
    bool keep = false;
    // Print the readable summary, step by step, with the final state.
    bool summary = false;
    // Write a screenshot into out_dir at the end of each `step` and print its path.
    bool step_screenshots = false;
    // Write the final state as JSON into out_dir under this name ("" for none).
    std::string final_state_file;
    // Boot at the end when the scenario never does (for a screenshot of it).
    bool boot_if_needed = false;
};

class ScenarioRunner {
public:
    ScenarioRunner(const scenario::Scenario& scenario, RunOptions options, std::ostream& out, std::ostream& err);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Runs every line; true when all ran and every expectation held.
    bool run();

    // After run(): whether the device booted, and a screenshot of it now.
    bool booted() const;
    // Writes a screenshot of the screen now; the reason when it cannot.
    std::optional<std::string> screenshot(const std::filesystem::path& file, double scale);
    // The path a file name of the scenario stands for.
    std::filesystem::path output_path(const std::string& name) const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace sim::runner
