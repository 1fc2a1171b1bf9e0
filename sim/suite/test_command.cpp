/*
 * Gathers the scenarios that the inputs name, parses each, expands them into cases and runs the
 * runnable ones as jobs, a limited number at a time. A case that cannot run (unreadable or
 * excluded) is settled while cases are built, so it takes its place in the output without a job.
 * Cases refer to their entry by index, and their specs point into the entry's parsed scenario, so
 * the entries must stay put once cases exist. Results arrive in the order that jobs end, but
 * printing, totals and the JUnit report follow case order.
 */
#include "suite/test_command.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>

#include "json/json_writer.h"
#include "suite/junit_report.h"
#include "suite/system_run.h"
#include "suite/work_folder.h"
#include "verbs/scenario_parser.h"

namespace sim::suite {

namespace fs = std::filesystem;

namespace {

struct ScenarioEntry {
    fs::path path;
    // Its name in reports and folders: the path from the folder given, without
    // .scenario ("open_switcher_phone_13_7", "pad/rotate"), made unique.
    std::string name;
    // The folder given, or the file's own folder: JUnit's class name.
    std::string group;
    std::optional<scenario::Scenario> scenario;
    std::string parse_error;
};

struct TestCase {
    std::size_t entry = 0;
    std::optional<scenario::System> system;
    SystemRunSpec spec;
    SystemRunResult result;
    bool runs = false;
    bool done = false;
};

// The scenarios the inputs name, in order; the reason when an input is neither a
// scenario nor a folder.
std::optional<std::string> collect(const std::vector<std::string>& inputs, std::vector<ScenarioEntry>& entries) {
    std::set<std::string> names;
    // Repeated names get a number: x/rotate.scenario and y/rotate.scenario, given as files, become
    // "rotate" and "rotate-2". The name also makes the case's work folder, so two entries with one
    // name would write over each other's files.
    auto add = [&](const fs::path& path, std::string name, std::string group) {
        std::string unique = name;
        for (int n = 2; names.count(unique); ++n) unique = name + "-" + std::to_string(n);
        names.insert(unique);
        entries.push_back({path, unique, std::move(group), std::nullopt, {}});
    };
    for (const std::string& input : inputs) {
        std::error_code ec;
        const fs::path given(input);
        if (fs::is_directory(given, ec)) {
            std::vector<fs::path> found;
            // An error while walking ends the loop and is reported after it, so a folder read only
            // in part is refused rather than run with some scenarios left out.
            for (auto it = fs::recursive_directory_iterator(given, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->path().extension() == ".scenario" && it->is_regular_file(ec)) found.push_back(it->path());
            if (ec) return input + ": cannot read the folder: " + ec.message();
            // Directory iteration has no set order; sorting keeps the output, and the numbers
            // given to repeated names, the same from run to run.
            std::sort(found.begin(), found.end());
            std::string group = fs::path(given).lexically_normal().filename().string();
            // A path such as "pads/" or "." has no usable last part. Made absolute and normal it
            // ends in a slash, so its parent path is the folder itself: "." in /work/pads gives
            // "pads".
            if (group.empty() || group == ".") group = fs::absolute(given, ec).lexically_normal().parent_path().filename().string();
            for (const fs::path& path : found)
                add(path, path.lexically_relative(given).replace_extension().generic_string(), group);
        } else if (fs::exists(given, ec)) {
            // A file named directly is taken whatever its extension. Its group is empty when it is
            // given without a folder part.
            add(given, given.stem().string(), given.parent_path().filename().string());
        } else {
            return input + ": no such scenario or folder";
        }
    }
    return std::nullopt;
}

std::string case_label(const ScenarioEntry& entry, const TestCase& c) {
    std::string label = entry.path.string();
    if (c.system) label += " [" + scenario::system_label(*c.system) + "]";
    return label;
}

std::string seconds_words(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "(%.2f s)", seconds);
    return text;
}

void print_case(std::ostream& out, const ScenarioEntry& entry, const TestCase& c) {
    const SystemRunResult& r = c.result;
    std::string word = outcome_word(r.outcome);
    // Pads the word to eight columns so the labels line up; a longer word is kept whole, not cut.
    word.resize(std::max<std::size_t>(word.size(), 8), ' ');
    out << word << " ";
    switch (r.outcome) {
    case Outcome::passed: out << case_label(entry, c) << "  " << seconds_words(r.seconds); break;
    case Outcome::skipped: out << case_label(entry, c) << ": " << r.message; break;
    case Outcome::failed:
    case Outcome::crashed:
        // The message takes the place of the scenario's path here, so only the system is added,
        // and the time only when a process really ran.
        out << r.message;
        if (c.system) out << "  [" << scenario::system_label(*c.system) << "]";
        if (c.runs) out << "  " << seconds_words(r.seconds);
        break;
    }
    out << "\n";
    out.flush();
}

// With a matrix the system becomes the test name and the scenario moves into the class name, such
// as "pads.rotate"; add_cases gives each matrix case a system, which makes the dereference valid.
JunitCase junit_case(const ScenarioEntry& entry, const TestCase& c, bool matrix) {
    JunitCase j;
    j.name = matrix ? scenario::system_label(*c.system) : entry.name;
    j.classname = matrix ? entry.group + "." + entry.name : entry.group;
    j.file = entry.path.string();
    j.seconds = c.result.seconds;
    j.outcome = c.result.outcome;
    j.message = c.result.message;
    if (c.result.outcome == Outcome::failed || c.result.outcome == Outcome::crashed) {
        // The details are never left empty: with nothing on the error output, the message stands
        // in.
        j.details = c.result.errors.empty() ? c.result.message + "\n" : c.result.errors;
        if (c.result.crash) j.details += "\ncrash.json:\n" + json::write(*c.result.crash) + "\n";
    }
    j.output = c.result.output;
    j.errors = c.result.errors;
    return j;
}

// Groups the systems by idiom: two idioms and three OS versions give six, the first idiom's three
// coming first. If either list is empty there are no systems, and so no cases.
std::vector<scenario::System> matrix_systems(const TestOptions& options) {
    std::vector<scenario::System> systems;
    for (long idiom : options.idioms)
        for (const device::OSVersion& os : options.os_versions) systems.push_back({os, idiom});
    return systems;
}

// The cases of an entry: one on its own system, or one per system with --matrix.
void add_cases(const TestOptions& options, const fs::path& folder, std::size_t index, const ScenarioEntry& entry,
               std::vector<TestCase>& cases) {
    std::vector<std::optional<scenario::System>> systems;
    // The single empty system means "as the scenario says" and gives exactly one case outside a
    // matrix.
    if (!options.matrix) systems.emplace_back();
    for (const scenario::System& system : options.matrix ? matrix_systems(options) : std::vector<scenario::System>{})
        systems.emplace_back(system);
    for (const auto& system : systems) {
        TestCase& c = cases.emplace_back();
        c.entry = index;
        c.system = system;
        // An unreadable scenario fails once for each system, so the matrix keeps its full count of
        // cases.
        if (!entry.scenario) {
            c.result.outcome = Outcome::failed;
            c.result.message = entry.parse_error;
            c.done = true;
            continue;
        }
        // The `only` lines are checked against the system the case will really use: the matrix's,
        // or else the scenario's own.
        const scenario::System on = system.value_or(scenario::system_of(*entry.scenario));
        if (auto reason = scenario::excluded_by(*entry.scenario, on)) {
            c.result.outcome = Outcome::skipped;
            c.result.message = *reason + (system ? "" : " (its system: " + scenario::system_label(on) + ")");
            c.done = true;
            continue;
        }
        c.runs = true;
        // Points into the entry rather than copying, so the entry's scenario must outlive the job
        // and the reading of its result.
        c.spec.scenario = &*entry.scenario;
        c.spec.system = system;
        c.spec.folder = folder / entry.name;
        if (system) c.spec.folder /= scenario::system_slug(*system);
        c.spec.template_dir = options.template_dir;
        c.spec.libraries = options.libraries;
    }
}

}  // namespace

int run_tests(const TestOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<ScenarioEntry> entries;
    if (auto problem = collect(options.inputs, entries)) {
        err << "vantric-sim test: " << *problem << "\n";
        return 2;
    }
    if (entries.empty()) {
        err << "vantric-sim test: no scenario (*.scenario) found\n";
        return 1;
    }
    for (ScenarioEntry& entry : entries) {
        verbs::ParseOutcome parsed = verbs::parse_scenario_file(entry.path);
        if (parsed.scenario) entry.scenario = std::move(*parsed.scenario);
        else entry.parse_error = parsed.error;
    }
    std::string error;
    // Held until the function returns, because results are read from the case folders while jobs
    // end; a temporary folder goes away with it.
    std::optional<WorkFolder> folder = WorkFolder::make(options.out_dir, "test", &error);
    if (!folder) {
        err << "vantric-sim test: " << error << "\n";
        return 1;
    }
    std::vector<TestCase> cases;
    for (std::size_t i = 0; i < entries.size(); ++i) add_cases(options, folder->path(), i, entries[i], cases);

    std::vector<Job> jobs;
    // Maps a job's index to its case's, since settled cases get no job: if case 1 of 0 to 2 is
    // skipped, the map is {0, 2} and job 1 is case 2.
    std::vector<std::size_t> job_case;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].runs) continue;
        jobs.push_back(system_run_job(cases[i].spec));
        job_case.push_back(i);
    }
    std::size_t printed = 0;
    // Prints from the first unprinted case up to the first unfinished one. If case 1 ends before
    // case 0 it waits, and both lines appear when case 0 ends.
    auto print_ready = [&] {
        for (; printed < cases.size() && cases[printed].done; ++printed) print_case(out, entries[cases[printed].entry], cases[printed]);
    };
    // Settled cases at the front show before the first job ends; with no jobs at all, this prints
    // every case.
    print_ready();
    run_jobs(jobs, options.jobs, [&](std::size_t job, const JobEnd& end) {
        TestCase& c = cases[job_case[job]];
        c.result = read_system_run(c.spec, end);
        c.done = true;
        print_ready();
    });

    std::size_t passed = 0, failed = 0, skipped = 0;
    for (const TestCase& c : cases) {
        if (c.result.outcome == Outcome::passed) ++passed;
        else if (c.result.outcome == Outcome::skipped) ++skipped;
        else ++failed;
    }
    out << passed << " passed, " << failed << " failed";
    if (skipped) out << ", " << skipped << " skipped";
    out << "\n";
    out.flush();

    if (options.junit) {
        std::vector<JunitSuite> suites;
        for (const TestCase& c : cases) {
            const ScenarioEntry& entry = entries[c.entry];
            const std::string suite_name = options.matrix ? entry.path.string() : "vantric-sim test";
            // Comparing with the last suite is enough, because add_cases puts the cases of one
            // entry next to each other. Without a matrix the name is constant, giving a single
            // suite.
            if (suites.empty() || suites.back().name != suite_name) suites.push_back({suite_name, {}});
            suites.back().cases.push_back(junit_case(entry, c, options.matrix));
        }
        // A report that cannot be written makes the exit status 1 even when all cases passed.
        if (auto problem = write_junit(suites, "vantric-sim test", *options.junit)) {
            err << "vantric-sim test: " << *problem << "\n";
            return 1;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace sim::suite
