#pragma once

// The command line of vantric-sim: its subcommands, their options (one table, read
// with CLI11) and their help texts. Parsing only; main() does the work. The first
// word names the command; after it, `--help` anywhere asks for the command's help,
// a value option takes the next word whatever it starts with (or --name=value),
// and the last of a repeated option counts.
//
//   vantric-sim run FILE.scenario [--out DIR] [--summary] [--step-screenshots] [device options]
//   vantric-sim demo [--out DIR] [--no-screenshots] [--print-scenario] [device options]
//   vantric-sim shot FILE.scenario [--out DIR] [--png NAME] [--scale N] [device options]
//   vantric-sim info [--template DIR]
//   vantric-sim --version
//   vantric-sim help [COMMAND]        (also --help, and COMMAND --help)
//   device options: --device DIR, --keep, --template DIR
//
// Thread rule: pure functions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::cli {

enum class Mode { help, version, info, run, demo, shot, bench_boot };

struct Options {
    Mode mode = Mode::help;
    // help: the command whose help is wanted ("" for the overview).
    std::string help_topic;
    std::string scenario_path;
    std::optional<std::string> out_dir;
    std::optional<std::string> device_dir;
    bool keep = false;
    std::optional<std::string> template_dir;
    bool summary = false;
    bool step_screenshots = false;
    bool no_screenshots = false;
    bool print_scenario = false;
    std::optional<std::string> png_name;
    double scale = 2;
};

struct ParsedCommandLine {
    std::optional<Options> options;
    std::string error;  // a usage error, for standard error (exit 2)
};

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments);

// The help of a command ("" for the overview); nothing for an unknown command.
std::optional<std::string> help_text(std::string_view command);

}  // namespace sim::cli
