#pragma once

// `vantric-sim matrix FILE.scenario`: the scenario on every system (OS × idiom,
// its own os and idiom lines replaced; the systems its `only` lines leave out are
// not run), each in a process of its own, a few at a time; then the table
// (matrix_table.h) on standard output. Expectations that do not hold do not stop a
// system's run, so every row has its cells.
//
// With an output folder it keeps, for each system, its run (a folder named after
// the system: the scenario's files, the state JSON and a picture at the end of each
// part, what it printed, a crash report), a contact sheet per part (the systems side
// by side, labelled) under sheets/, and matrix.json with the whole table.
//
// Exit status: 0 when every system passed, 1 when any failed, 3 when any crashed
// (the run's crash status), 2 for a bad command line.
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

struct MatrixOptions {
    std::string scenario_path;
    std::vector<device::OSVersion> os_versions;
    std::vector<long> idioms;
    int jobs = 1;
    std::optional<std::filesystem::path> out_dir;
    std::filesystem::path template_dir;
    // The pictures' pixels per point (with an output folder).
    double scale = 0.5;
    runner::Libraries libraries = runner::Libraries::refuse;
};

int run_matrix(const MatrixOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim::suite
