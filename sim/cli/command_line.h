#pragma once

// The command line of vantric-sim: its subcommands, their options (one table, read
// with CLI11) and their help texts. Parsing only; main() does the work. The first
// word names the command; after it, `--help` anywhere asks for the command's help,
// a value option takes the next word whatever it starts with (or --name=value),
// and the last of a repeated option counts.
//
//   vantric-sim run FILE.scenario|- [--out DIR] [--summary] [--step-screenshots] [--allow-libraries] [video options]
//                   [device options]
//   vantric-sim demo [--out DIR] [--no-screenshots] [--print-scenario] [--video] [video options] [device options]
//   vantric-sim shot FILE.scenario|- [--out DIR] [--png NAME] [--scale N] [--allow-libraries] [device options]
//   vantric-sim matrix FILE.scenario [--os LIST] [--idiom LIST] [--jobs N] [--out DIR] [--scale N] [--template DIR]
//   vantric-sim test DIR|FILES... [--jobs N] [--junit OUT.xml] [--matrix [--os LIST] [--idiom LIST]] [--out DIR] [--template DIR]
//   vantric-sim monkey [--seed N] [--events M] [--os LIST] [--idiom LIST] [--jobs J] [--out DIR] [--run-events N]
//                      [--time-limit S] [--check "PATH OP VALUE"] [--template DIR]
//   vantric-sim info [--template DIR]
//   vantric-sim --version
//   vantric-sim theme check FILE [--json] [--default]
//   vantric-sim theme preview FILE --out DIR [device options]
//   vantric-sim serve [SCENARIO] [--port N] [--host ADDRESS] [--scale N] [--video-limit S] [device options]
//   vantric-sim help [COMMAND]        (also --help, and COMMAND --help)
//   video options: --video OUT.webp (run), --fps N, --real-time, --caption (run), --video-scale N (also serve's record button)
//   device options: --device DIR, --keep, --template DIR
//
// Thread rule: pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_version.h"

namespace sim::cli {

enum class Mode { help, version, info, run, demo, shot, serve, matrix, test, monkey, bench_boot, theme_check, theme_preview };

struct Options {
    Mode mode = Mode::help;
    // help: the command whose help is wanted ("" for the overview).
    std::string help_topic;
    // run and shot: the scenario; theme check and preview: the theme file.
    std::string scenario_path;
    std::optional<std::string> out_dir;
    std::optional<std::string> device_dir;
    bool keep = false;
    std::optional<std::string> template_dir;
    bool allow_libraries = false;
    bool summary = false;
    bool step_screenshots = false;
    bool no_screenshots = false;
    bool print_scenario = false;
    std::optional<std::string> png_name;
    double scale = 2;
    // run --video FILE; demo --video (into --out as demo.webp).
    std::optional<std::string> video_file;
    bool demo_video = false;
    double fps = 30;
    bool real_time = false;
    bool caption = false;
    double video_scale = 1;
    // theme check
    bool json = false;
    bool as_default_theme = false;
    // matrix and test: the systems (every simulated OS and idiom unless given), how
    // many runs at once (nothing: the machine's cores, capped), and the pictures'
    // scale of a matrix.
    std::vector<device::OSVersion> os_versions;
    std::vector<long> idioms;
    std::optional<int> jobs;
    double picture_scale = 0.5;
    // test: the scenarios and folders, the JUnit report, one case per system.
    std::vector<std::string> inputs;
    std::optional<std::string> junit;
    bool matrix = false;
    // monkey: the campaign's seed, events in all, events per device, each device's
    // time limit, and a check of the user's (an expectation held after every event).
    std::uint64_t seed = 1;
    long events = 10'000;
    long run_events = 200;
    double time_limit = 60;
    std::optional<std::string> check;
    // serve: where it listens (port 0 takes a free one); the longest video of the
    // record button, in seconds of device time.
    int port = 8080;
    double video_limit = 120;
    std::string host = "127.0.0.1";
};

struct ParsedCommandLine {
    std::optional<Options> options;
    std::string error;  // a usage error, for standard error (exit 2)
};

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments);

// The help of a command ("" for the overview); nothing for an unknown command.
std::optional<std::string> help_text(std::string_view command);

}  // namespace sim::cli
