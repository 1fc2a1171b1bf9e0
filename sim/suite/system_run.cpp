/*
 * Covers both sides of a run in a child process. system_run_job readies the folder and builds the
 * job that runs the scenario in the child; read_system_run, called once that job has ended, makes
 * a result from the JobEnd and the files left behind. The child's findings reach the caller only
 * through how it ended and those files, so both calls need the same spec.
 */
#include "suite/system_run.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "supervise/supervisor.h"

namespace sim::suite {

namespace fs = std::filesystem;

namespace {

constexpr int s_crash_status = supervise::crashed_exit_status;

// A file that cannot be opened reads as an empty string, just as an empty file does.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<json::Value> read_json(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    // Parsing is told not to throw: text that is not valid JSON, such as a report cut short, comes
    // back discarded and counts as no report.
    json::Value value = json::Value::parse(read_file(path), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// The first line of `text` that holds `words`, else nothing.
std::optional<std::string> line_with(const std::string& text, std::string_view words) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(words) != std::string::npos) return line;
    return std::nullopt;
}

// Blank lines are passed over: "a\nb\n\n" gives "b". Without any other line the answer is empty.
std::string last_line(const std::string& text) {
    std::istringstream lines(text);
    std::string line, last;
    while (std::getline(lines, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    return last;
}

// Goes from the most exact source to the least: the recorded stop, the first expectation that did
// not hold, the last line of the errors, the bare exit status. The result's record, errors and
// exit status have to be filled in before the call.
std::string failure_message(const SystemRunResult& result) {
    if (result.record.stop) return result.record.stop->second;
    for (const auto& [line, expectation] : result.record.expectations)
        if (!expectation.held) return expectation.message;
    if (std::string last = last_line(result.errors); !last.empty()) return last;
    return "exit status " + std::to_string(result.exit_status);
}

}  // namespace

const char* outcome_word(Outcome outcome) {
    switch (outcome) {
    case Outcome::passed: return "pass";
    case Outcome::failed: return "fail";
    case Outcome::crashed: return "crashed";
    case Outcome::skipped: return "skipped";
    }
    return "fail";
}

fs::path run_output_folder(const fs::path& folder) { return folder / "out"; }

Job system_run_job(const SystemRunSpec& spec) {
    std::error_code ec;
    fs::create_directories(run_output_folder(spec.folder), ec);
    // An old crash report would read as this run's.
    for (const char* name : {"crash.json", "crash-state.json"}) fs::remove(run_output_folder(spec.folder) / name, ec);
    Job job;
    job.out_file = spec.folder / "stdout.txt";
    job.err_file = spec.folder / "stderr.txt";
    // The spec is captured by copy because the work runs after this function has returned. The
    // scenario it points to is not copied.
    job.work = [spec] {
        const scenario::Scenario moved = spec.system ? scenario::on_system(*spec.scenario, *spec.system) : *spec.scenario;
        runner::RunOptions options;
        options.out_dir = run_output_folder(spec.folder);
        options.template_dir = spec.template_dir;
        options.keep_going = spec.keep_going;
        options.libraries = spec.libraries;
        options.record_dir = spec.folder;
        options.record_picture_scale = spec.picture_scale;
        // In the child, run_jobs has already pointed these two streams at stdout.txt and
        // stderr.txt.
        return supervise::run(moved, std::move(options), std::cout, std::cerr);
    };
    return job;
}

SystemRunResult read_system_run(const SystemRunSpec& spec, const JobEnd& end) {
    SystemRunResult result;
    result.exit_status = end.exit_status;
    result.seconds = end.elapsed.count();
    result.output = read_file(spec.folder / "stdout.txt");
    result.errors = read_file(spec.folder / "stderr.txt");
    result.record = runner::read_run_record(spec.folder);
    // Tested first, since a job that was not started or was lost has neither a signal nor a real
    // exit status to judge by.
    if (!end.start_error.empty()) {
        result.outcome = Outcome::failed;
        result.message = spec.scenario->file + ": " + end.start_error;
        return result;
    }
    // A crash shows in two ways: the process died of a signal, or it exited by itself with the
    // supervisor's crash status.
    if (end.signal || end.exit_status == s_crash_status) {
        result.outcome = Outcome::crashed;
        result.crash = read_json(run_output_folder(spec.folder) / "crash.json");
        result.crash_state = read_json(run_output_folder(spec.folder) / "crash-state.json");
        // The printed crash line wins even when there was a signal; the signal is named only when
        // no such line was printed.
        if (auto line = line_with(result.errors, "the home screen crashed")) result.message = *line;
        else if (end.signal) result.message = spec.scenario->file + ": the run was " + signal_words(end.signal);
        else result.message = failure_message(result);
        return result;
    }
    if (end.exit_status == 0) {
        result.outcome = Outcome::passed;
        return result;
    }
    // Any other status is a failure, including -1 with no signal recorded.
    result.outcome = Outcome::failed;
    result.message = failure_message(result);
    return result;
}

}  // namespace sim::suite
