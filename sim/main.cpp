// vantric-sim: boots a simulated device with the product loaded and runs scenarios.

#include <cstdlib>
#include <iostream>

#include "bundled_scenarios.h"
#include "cli/command_line.h"
#include "cli/info_text.h"
#include "runner/boot_probe.h"
#include "monkey/monkey_command.h"
#include "theme/theme_check.h"
#include "theme/theme_preview.h"
#include "suite/matrix_command.h"
#include "suite/process_pool.h"
#include "suite/test_command.h"
#include "serve/serve_command.h"
#include "supervise/supervisor.h"
#include "verbs/scenario_parser.h"
#include "verbs/scenario_runner.h"

#ifndef VANTRIC_DEFAULT_TEMPLATE
// Used only when the build defines no path. It is relative, so it then depends on the working
// directory.
#define VANTRIC_DEFAULT_TEMPLATE "device-template"
#endif

namespace fs = std::filesystem;

namespace {

// The command line wins over the environment variable, which wins over the built-in path. A
// variable that is set but empty counts as not set.
fs::path template_dir(const sim::cli::Options& options) {
    if (options.template_dir) return *options.template_dir;
    if (const char* env = std::getenv("VANTRIC_DEVICE_TEMPLATE"); env && *env) return env;
    return VANTRIC_DEFAULT_TEMPLATE;
}

sim::runner::Libraries libraries(const sim::cli::Options& options) {
    return options.allow_libraries ? sim::runner::Libraries::allow : sim::runner::Libraries::refuse;
}

// The settings shared by the modes that run a single scenario. default_out applies only when the
// command line names no output directory; callers adjust the returned copy for their own mode.
sim::runner::RunOptions run_options(const sim::cli::Options& options, const char* default_out) {
    sim::runner::RunOptions run;
    run.out_dir = options.out_dir.value_or(default_out);
    run.template_dir = template_dir(options);
    if (options.device_dir) run.device_dir = fs::path(*options.device_dir);
    run.keep = options.keep;
    run.summary = options.summary;
    run.step_screenshots = options.step_screenshots;
    // Either option turns the video on. The demo option alone writes demo.webp in the output
    // directory, which is why out_dir is filled in first, and it also forces captions. A file
    // named explicitly is taken as given, not placed under out_dir.
    if (options.video_file || options.demo_video) {
        sim::runner::VideoOptions video;
        video.file = options.video_file ? fs::path(*options.video_file) : run.out_dir / "demo.webp";
        video.fps = options.fps;
        video.real_time = options.real_time;
        video.caption = options.caption || options.demo_video;
        video.scale = options.video_scale;
        run.video = video;
    }
    run.libraries = libraries(options);
    return run;
}

// A scenario that did not parse ends here with status 1, before a device is started. Otherwise the
// supervisor's status becomes the exit code.
int run_scenario(const sim::verbs::ParseOutcome& parsed, sim::runner::RunOptions run) {
    if (!parsed.scenario) {
        std::cerr << parsed.error << "\n";
        return 1;
    }
    int status = sim::supervise::run(*parsed.scenario, std::move(run), std::cout, std::cerr);
    std::cout.flush();
    return status;
}

int demo(const sim::cli::Options& options) {
    // Printing the scenario replaces running it, so no output directory or device is involved.
    if (options.print_scenario) {
        std::cout << sim::demo_scenario();
        return 0;
    }
    auto parsed = sim::verbs::parse_scenario(sim::demo_scenario(), "demo.scenario", ".");
    sim::runner::RunOptions run = run_options(options, "out/demo");
    // These must follow run_options, which copies summary and step_screenshots from the command
    // line and would overwrite them. The demo has its summary on regardless, and takes step
    // screenshots unless they are switched off.
    run.summary = true;
    run.step_screenshots = !options.no_screenshots;
    run.final_state_file = "final-state.json";
    return run_scenario(parsed, std::move(run));
}

int shot(const sim::cli::Options& options) {
    auto parsed = sim::verbs::parse_scenario_file(options.scenario_path);
    if (!parsed.scenario) {
        std::cerr << parsed.error << "\n";
        return 1;
    }
    sim::runner::RunOptions run = run_options(options, ".");
    run.boot_if_needed = true;
    // The picture is taken in the device process, after the scenario's lines.
    auto take_picture = [&options](sim::verbs::ScenarioRunner& runner) {
        // Without a --png name the picture is named after the scenario: "flows/login.scenario"
        // gives "login.png". Standard input has no file name, and "-" would give "-.png", so
        // "stdin" is used.
        std::string stem = options.scenario_path == "-" ? "stdin" : fs::path(options.scenario_path).stem().string();
        std::string name = options.png_name.value_or(stem + ".png");
        sim::runner::OutputPath path = runner.output_path(name);
        // A name that yields no output path fails before a screenshot is attempted.
        if (!path.path) {
            std::cerr << options.scenario_path << ": --png: " << path.error << "\n";
            return 1;
        }
        if (auto problem = runner.screenshot(*path.path, options.scale)) {
            std::cerr << options.scenario_path << ": screenshot: " << *problem << "\n";
            return 1;
        }
        // Reached only after the screenshot succeeded, so a printed path means a picture was
        // written.
        std::cout << path.shown.string() << "\n";
        return 0;
    };
    int status = sim::supervise::run(*parsed.scenario, std::move(run), std::cout, std::cerr, take_picture);
    std::cout.flush();
    return status;
}

int theme_check(const sim::cli::Options& options) {
    // The option forces the default theme's role; without it the role is worked out from the
    // file's path.
    const sim::theme::Role role = options.as_default_theme ? sim::theme::Role::default_theme
                                                           : sim::theme::role_for(options.scenario_path);
    sim::theme::CheckReport report = sim::theme::check_theme_file(options.scenario_path, role);
    if (options.json) std::cout << sim::theme::json_report(report).dump(2) << "\n";
    else std::cout << sim::theme::text_report(report);
    // The report is printed in either case; only an empty problem list gives status 0.
    return report.problems.empty() ? 0 : 1;
}

int theme_preview(const sim::cli::Options& options, const char* self) {
    sim::theme::PreviewOptions preview;
    preview.theme_file = options.scenario_path;
    // Precondition: the command line must have supplied an output directory. It is dereferenced
    // directly, with no fallback as in run_options.
    preview.out_dir = *options.out_dir;
    preview.template_dir = template_dir(options);
    preview.keep = options.keep;
    preview.self = self;
    return sim::theme::write_preview(preview, std::cout, std::cerr);
}

int serve(const sim::cli::Options& options) {
    // An empty path selects the built-in serve scenario, so this mode can start with no file
    // named.
    auto parsed = options.scenario_path.empty()
                      ? sim::verbs::parse_scenario(sim::serve_scenario(), "serve.scenario", ".")
                      : sim::verbs::parse_scenario_file(options.scenario_path);
    if (!parsed.scenario) {
        std::cerr << parsed.error << "\n";
        return 1;
    }
    sim::serve::ServeOptions serve;
    serve.host = options.host;
    serve.port = options.port;
    // Two separate scales: this one is for the served frames, while video_scale applies to
    // recordings.
    serve.frame_scale = options.scale;
    serve.video.fps = options.fps;
    serve.video.scale = options.video_scale;
    serve.video.real_time = options.real_time;
    // The option is in seconds and the limit in nanoseconds, hence the conversion.
    serve.video.limit_ns = sim::runner::seconds_to_ns(options.video_limit);
    serve.run = run_options(options, ".");
    return sim::serve::serve(*parsed.scenario, std::move(serve), std::cout, std::cerr);
}

int matrix(const sim::cli::Options& options) {
    sim::suite::MatrixOptions matrix;
    matrix.scenario_path = options.scenario_path;
    matrix.os_versions = options.os_versions;
    matrix.idioms = options.idioms;
    matrix.jobs = options.jobs.value_or(sim::suite::default_jobs());
    // Assigned only when given, so that otherwise the default in MatrixOptions stands. The same
    // holds for the optional paths in test and monkey.
    if (options.out_dir) matrix.out_dir = fs::path(*options.out_dir);
    matrix.template_dir = template_dir(options);
    // Taken from picture_scale, not from the scale that shot and serve use.
    matrix.scale = options.picture_scale;
    matrix.libraries = libraries(options);
    return sim::suite::run_matrix(matrix, std::cout, std::cerr);
}

int test(const sim::cli::Options& options) {
    sim::suite::TestOptions test;
    test.inputs = options.inputs;
    test.jobs = options.jobs.value_or(sim::suite::default_jobs());
    if (options.junit) test.junit = fs::path(*options.junit);
    test.matrix = options.matrix;
    test.os_versions = options.os_versions;
    test.idioms = options.idioms;
    if (options.out_dir) test.out_dir = fs::path(*options.out_dir);
    test.template_dir = template_dir(options);
    test.libraries = libraries(options);
    return sim::suite::run_tests(test, std::cout, std::cerr);
}

int monkey(const sim::cli::Options& options) {
    sim::monkey::MonkeyOptions monkey;
    monkey.seed = options.seed;
    monkey.events = options.events;
    monkey.run_events = options.run_events;
    monkey.os_versions = options.os_versions;
    monkey.idioms = options.idioms;
    monkey.jobs = options.jobs.value_or(sim::suite::default_jobs());
    if (options.out_dir) monkey.out_dir = fs::path(*options.out_dir);
    monkey.template_dir = template_dir(options);
    monkey.time_limit_seconds = options.time_limit;
    // The command line carries at most one check, though the run takes a list; with none given,
    // nothing is added.
    if (options.check) monkey.checks.push_back(*options.check);
    return sim::monkey::run_monkey(monkey, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    sim::cli::ParsedCommandLine parsed = sim::cli::parse_command_line(arguments);
    // Status 2 marks a command line that could not be understood, apart from the 1 that the
    // commands here return for a failure.
    if (!parsed.options) {
        std::cerr << parsed.error << "\n";
        return 2;
    }
    const sim::cli::Options& options = *parsed.options;
    switch (options.mode) {
    case sim::cli::Mode::help:
        // Relies on the parser accepting only topics that have a text, since the result is
        // dereferenced unchecked.
        std::cout << *sim::cli::help_text(options.help_topic);
        return 0;
    case sim::cli::Mode::version:
        std::cout << sim::cli::version_text();
        return 0;
    case sim::cli::Mode::info:
        std::cout << sim::cli::info_text(template_dir(options));
        return 0;
    case sim::cli::Mode::run:
        return run_scenario(sim::verbs::parse_scenario_file(options.scenario_path), run_options(options, "."));
    case sim::cli::Mode::demo:
        return demo(options);
    case sim::cli::Mode::shot:
        return shot(options);
    case sim::cli::Mode::theme_check:
        return theme_check(options);
    case sim::cli::Mode::theme_preview:
        return theme_preview(options, argv[0]);
    case sim::cli::Mode::matrix:
        return matrix(options);
    case sim::cli::Mode::test:
        return test(options);
    case sim::cli::Mode::serve:
        return serve(options);
    case sim::cli::Mode::monkey:
        return monkey(options);
    case sim::cli::Mode::bench_boot:
        // A returned value is the description of what went wrong; an empty one means the overlay
        // appeared.
        if (auto problem = sim::runner::boot_until_overlay(template_dir(options))) {
            std::cerr << "vantric-sim: " << *problem << "\n";
            return 1;
        }
        // The harness times the boot up to this line; the cleanup after it is not
        // part of a boot.
        std::cout << "overlay shown" << std::endl;
        return 0;
    }
    // Each case above returns, so this is reached only for a mode that has no case, and it ends
    // like a bad command line.
    return 2;
}
