#pragma once

// `vantric-sim test DIR|FILES...`: runs every scenario (a folder's *.scenario files,
// its subfolders' too, in name order) in processes of their own, a few at a time,
// each as `vantric-sim run` runs it; prints a line for each as the ones before it
// have ended (pass, fail, crashed or skipped, with the FILE:LINE: message), and a
// closing `N passed, N failed[, N skipped]` line; writes a JUnit XML report. With
// --matrix each scenario runs on every system (its os and idiom lines replaced), a
// test case for each. A scenario whose `only` lines leave a system out is skipped
// there; one that cannot be read fails without running.
//
// Exit status: 0 when none failed, 1 when any failed or crashed, 2 for a command
// line that names no scenario.
//
// Thread rule: main thread only; it forks.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/os_version.h"
#include "runner/device_root.h"

namespace sim::suite {

struct TestOptions {
    std::vector<std::string> inputs;
    int jobs = 1;
    std::optional<std::filesystem::path> junit;
    bool matrix = false;
    std::vector<device::OSVersion> os_versions;
    std::vector<long> idioms;
    // Where each run's files stay (a folder per scenario, per system with --matrix);
    // nothing for a temporary folder.
    std::optional<std::filesystem::path> out_dir;
    std::filesystem::path template_dir;
    runner::Libraries libraries = runner::Libraries::refuse;
};

int run_tests(const TestOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim::suite
