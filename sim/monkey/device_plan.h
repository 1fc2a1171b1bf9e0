#pragma once

// DevicePlan: the device a monkey run boots, drawn from the run's random source:
// its system (the campaign's cell), apps (running or not, launch delays, layers of
// every kind, scene frames and orientations within the language's ranges, with or
// without shortcuts), theme and scale-mode files (valid, of other kinds, garbage),
// sometimes the keep-alive class, sometimes a few absent home-screen classes. It is
// scenario lines, ending with `boot`, and the host files they copy in.
//
// Thread rule: pure functions of the random source.

#include <string>
#include <vector>

#include "monkey/random_source.h"
#include "scenario/system.h"

namespace sim::monkey {

// A file a `file` line copies into the device: its name relative to the run's
// folder ("files/3.plist") and its bytes.
struct HostFile {
    std::string name;
    std::string bytes;
};

// The device paths of the files the product reads.
inline constexpr const char* theme_path = "/var/mobile/Library/Preferences/lodrel.vantrictheme.plist";
inline constexpr const char* default_theme_path = "/var/mobile/Library/Preferences/lodrel.vantricthemedefault.plist";
inline constexpr const char* scale_mode_path = "/var/mobile/Library/Preferences/lodrel.vantric2.scalemode.plist";

// Names host files of a run in order, so that a file made after boot never takes
// the name of one made before it.
class FileNames {
public:
    std::string next() { return "files/" + std::to_string(m_count++) + ".plist"; }

private:
    int m_count = 0;
};

struct DevicePlan {
    // os, idiom, apps, files, classes, and `boot` last.
    std::vector<std::string> lines;
    std::vector<HostFile> files;
    // The apps' bundle identifiers, in their lines' order.
    std::vector<std::string> apps;
};

DevicePlan plan_device(RandomSource& random, const scenario::System& system, FileNames& names);

// A `file` line that puts a random theme or scale-mode file (or, rarely, a default
// theme) in place, with the file it copies; or a `remove` of one.
struct FileChange {
    std::string line;
    std::vector<HostFile> files;
};
// Before boot only the template's default theme is there to remove, once.
enum class Removal { none, default_theme_only, any };
FileChange random_file_change(RandomSource& random, const std::vector<std::string>& apps, FileNames& names,
                              Removal removal);

}  // namespace sim::monkey
