#pragma once

// Where the files a run writes go: every file (a scenario's state, tree and
// screenshot lines, step screenshots, the final state, shot's picture) stays under
// the output folder (--out). A file name is relative to that folder; an absolute
// name, a name that climbs out of it with "..", and a name that leads out of it
// through a symbolic link (a folder or the file itself, dangling links included)
// are refused, so a shared scenario cannot write anywhere else on the host.
//
// Thread rule: pure functions over the file system as it is when called.

#include <filesystem>
#include <optional>
#include <string>

namespace sim::runner {

// The reason a file name can never name a file under the output folder (empty,
// absolute, climbing out, or the folder itself), judged from the name alone;
// nothing when it may.
std::optional<std::string> output_name_problem(const std::string& name);

struct OutputPath {
    // The file's host path under the folder, with every symbolic link on the way
    // resolved, so that writing to it cannot leave the folder.
    std::optional<std::filesystem::path> path;
    // The file as people name it, for messages: the folder as given, then the name.
    std::filesystem::path shown;
    std::string error;  // when there is no path
};

// The host path `name` stands for under `folder` (the folder may not exist yet).
OutputPath resolve_output(const std::filesystem::path& folder, const std::string& name);

}  // namespace sim::runner
