#include "cli/command_line.h"

#include <charconv>
#include <cmath>

#include "screenshot/screenshot.h"
#include "verbs/language_help.h"

namespace sim::cli {
namespace {

constexpr const char* s_overview = R"(usage: vantric-sim COMMAND [OPTIONS]

Boots a simulated phone or pad with the product libraries (Vantric2 and its add-on
Vantric2iOS14Fix) loaded into the home screen, and drives it with scenarios: device
settings and a person's touches, read back as state JSON, view trees and screenshots.

commands:
  run FILE.scenario    run a scenario; exit 0 when every line ran and every expect held
  demo                 run the bundled demo story with a summary and a screenshot per step
  shot FILE.scenario   run a scenario and write one screenshot of its end
  help [COMMAND]       this text, or a command's (also: vantric-sim COMMAND --help)

Each run boots one fresh device: a temporary copy of the installed device template,
removed afterwards (see --device and --keep).
)";

constexpr const char* s_device_options = R"(
device options:
  --device DIR      use DIR as the device root and keep it (filled from the template
                    when it is missing or empty); `file` and `remove` change it
  --keep            keep the fresh device root and print where it is
  --template DIR    the installed device template (default: the build's
                    device-template; also VANTRIC_DEVICE_TEMPLATE)
)";

constexpr const char* s_run = R"(usage: vantric-sim run FILE.scenario [OPTIONS]

Runs the scenario on a fresh device. Exit status 0 when every line ran and every
expect held, 1 otherwise (with FILE:LINE: what is wrong on standard error), 2 for
a bad command line.

options:
  --out DIR           where files named in the scenario go (default: the current folder)
  --summary           print what each command did, step by step, and the final state
  --step-screenshots  write a screenshot into --out at the end of each step
)";

constexpr const char* s_demo = R"(usage: vantric-sim demo [OPTIONS]

Runs the bundled demo story on OS 15.0 with both libraries: two apps opened from the
switcher with a long press on their cards, one dragged by its title bar, one
stretched, minimised, restored, maximised and closed. It prints what happened step
by step with the final state, writes a screenshot after each step into --out and
prints each path, and writes the final state there as final-state.json.

options:
  --out DIR           where the screenshots go (default: out/demo)
  --no-screenshots    skip the screenshots
  --print-scenario    print the bundled scenario and exit
)";

constexpr const char* s_shot = R"(usage: vantric-sim shot FILE.scenario [OPTIONS]

Runs the scenario (booting at its end when it never boots) and writes one screenshot
of the screen as it is then; prints the path.

options:
  --out DIR           where the screenshot and the scenario's own files go
                      (default: the current folder)
  --png NAME          the screenshot's file name (default: the scenario's name + .png)
  --scale N           pixels per point, above 0 up to 8 (default 2)
)";

std::optional<double> parse_scale(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> help_text(std::string_view command) {
    if (command.empty()) return std::string(s_overview);
    if (command == "run") return std::string(s_run) + s_device_options + verbs::language_help();
    if (command == "demo") return std::string(s_demo) + s_device_options;
    if (command == "shot") return std::string(s_shot) + s_device_options + verbs::language_help();
    if (command == "help") return std::string(s_overview);
    return std::nullopt;
}

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    Options options;
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
        options.mode = Mode::help;
        if (arguments.size() > 1 && arguments[0] == "help") options.help_topic = arguments[1];
        if (arguments.size() > (arguments.empty() || arguments[0] != "help" ? 1u : 2u)) {
            parsed.error = "vantric-sim help: too many arguments";
            return parsed;
        }
        if (!help_text(options.help_topic)) {
            parsed.error = "vantric-sim help: unknown command \"" + options.help_topic + "\" (run, demo, shot)";
            return parsed;
        }
        parsed.options = options;
        return parsed;
    }
    const std::string& command = arguments[0];
    if (command == "run") options.mode = Mode::run;
    else if (command == "demo") options.mode = Mode::demo;
    else if (command == "shot") options.mode = Mode::shot;
    else if (command == "--bench-boot") options.mode = Mode::bench_boot;
    else {
        parsed.error = "vantric-sim: unknown command \"" + command + "\" (run, demo, shot, help; see vantric-sim --help)";
        return parsed;
    }
    auto usage = [&](const std::string& message) {
        parsed.error = "vantric-sim " + command + ": " + message + " (see vantric-sim " + command + " --help)";
        return parsed;
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return false;
            into = arguments[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            if (options.mode == Mode::bench_boot) return usage("unknown option --help");
            options.help_topic = command;
            options.mode = Mode::help;
            parsed.options = options;
            return parsed;
        }
        bool device_option = true;
        if (arg == "--device") {
            if (!value(options.device_dir)) return usage("--device needs a folder");
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--template") {
            if (!value(options.template_dir)) return usage("--template needs a folder");
        } else {
            device_option = false;
        }
        if (device_option) continue;
        if (arg == "--out" && options.mode != Mode::bench_boot) {
            if (!value(options.out_dir)) return usage("--out needs a folder");
        } else if (arg == "--summary" && options.mode == Mode::run) {
            options.summary = true;
        } else if (arg == "--step-screenshots" && options.mode == Mode::run) {
            options.step_screenshots = true;
        } else if (arg == "--no-screenshots" && options.mode == Mode::demo) {
            options.no_screenshots = true;
        } else if (arg == "--print-scenario" && options.mode == Mode::demo) {
            options.print_scenario = true;
        } else if (arg == "--png" && options.mode == Mode::shot) {
            if (!value(options.png_name)) return usage("--png needs a file name");
        } else if (arg == "--scale" && options.mode == Mode::shot) {
            std::optional<std::string> text;
            if (!value(text)) return usage("--scale needs a number");
            auto scale = parse_scale(*text);
            if (!scale) return usage("bad number \"" + *text + "\" for --scale");
            if (auto problem = screenshot::scale_problem(*scale)) return usage("--scale: " + *problem);
            options.scale = *scale;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else if ((options.mode == Mode::run || options.mode == Mode::shot) && options.scenario_path.empty()) {
            options.scenario_path = arg;
        } else {
            return usage("unexpected argument \"" + arg + "\"");
        }
    }
    if ((options.mode == Mode::run || options.mode == Mode::shot) && options.scenario_path.empty())
        return usage("the scenario file is missing");
    parsed.options = options;
    return parsed;
}

}  // namespace sim::cli
