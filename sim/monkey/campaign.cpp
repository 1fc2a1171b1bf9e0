/*
 * Splits a campaign's events over its systems, turns each share into seeded runs, hands them to
 * the process pool as jobs and gathers tallies, findings and problems. Jobs are built in the order
 * of the plan, so the index that comes back with a job's end leads to that run's seed, folder and
 * tally. read_run_end then judges the run from its signal or exit status and the files it left,
 * since the child shares no memory with the campaign. The files have to be read before the
 * callback's last step removes them.
 */
#include "monkey/campaign.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <cctype>
#include <sstream>

#include "monkey/device_run.h"
#include "monkey/random_source.h"

namespace sim::monkey {
namespace {

namespace fs = std::filesystem;

// The hash goes into every run's seed, so a change here gives existing campaign seeds other runs.
// Bytes are taken unsigned, so that one above 0x7f is not sign-extended.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
    return hash;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Addresses and process numbers left out, so that two runs of one fault read the same.
std::string without_noise(const std::string& text) {
    std::string out;
    auto digits = [&](std::size_t at, bool hex) {
        while (at < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[at]))
                                        : std::isdigit(static_cast<unsigned char>(text[at]))))
            ++at;
        return at;
    };
    // An address or a sanitizer's process mark is skipped whole, other text is copied character by
    // character: "==4121==ERROR: bad read at 0x60f0" becomes "ERROR: bad read at ". An "=="
    // without digits and a closing "==" stays, so "a == b" in an assertion survives.
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "0x") == 0 && digits(i + 2, true) > i + 2) {
            i = digits(i + 2, true);
        } else if (text.compare(i, 2, "==") == 0 && digits(i + 2, false) > i + 2 &&
                   text.compare(digits(i + 2, false), 2, "==") == 0) {
            i = digits(i + 2, false) + 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The line of a dead run's error stream that says why: the platform's fatal stop,
// a sanitizer's report or the home screen's crash line; addresses and process
// numbers left out, so that two runs of one fault read the same.
std::string crash_reason(const std::string& errors) {
    std::istringstream lines(errors);
    std::string line, reason;
    static const char* const marks[] = {"crashed", "fatal", "ERROR:", "runtime error", "Assertion"};
    // The first line with a mark wins, whichever mark it is, and the search is case-sensitive.
    // Without a match the reason stays empty, and read_run_end leaves it out of the message.
    while (std::getline(lines, line) && reason.empty())
        for (const char* mark : marks)
            if (line.find(mark) != std::string::npos) {
                reason = line;
                break;
            }
    return without_noise(reason);
}

constexpr long s_listed_notes = 3;

struct PlannedRun {
    std::size_t tally = 0;
    long index = 0;
    long events = 0;
    std::uint64_t seed = 0;
    fs::path folder;
};

}  // namespace

// The kind has to match the invariant name that DeviceRun::execute gives a close button refused
// twice; if only one of the two changes, notes turn into findings.
bool is_note(const Finding& finding) { return finding.kind == "close-reachable"; }

// The system enters by the hash of its slug, not by its place in the list, so reordering the
// systems leaves their seeds as they were.
std::uint64_t run_seed(std::uint64_t campaign_seed, const scenario::System& system, long index) {
    return RandomSource::derive(campaign_seed ^ fnv1a(scenario::system_slug(system)), static_cast<std::uint64_t>(index));
}

fs::path error_file(const fs::path& folder) { return fs::path(folder.string() + ".err"); }

suite::Job with_time_limit(suite::Job job, double time_limit_seconds) {
    // alarm takes whole seconds and 0 would set no alarm, hence the rounding up and the floor of
    // 1: 0.2 becomes 1 and 2.5 becomes 3.
    const unsigned seconds = static_cast<unsigned>(std::max(1.0, std::ceil(time_limit_seconds)));
    job.work = [work = std::move(job.work), seconds] {
        // The default action of SIGALRM ends the process: a hang shows as that signal.
        std::signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
        return work();
    };
    return job;
}

suite::Job limited_job(std::function<int()> work, const fs::path& folder, double time_limit_seconds) {
    suite::Job job;
    job.work = std::move(work);
    job.out_file = fs::path(folder.string() + ".out");
    job.err_file = error_file(folder);
    return with_time_limit(std::move(job), time_limit_seconds);
}

std::optional<Finding> read_run_end(const fs::path& folder, const suite::JobEnd& end, long* events, long* refused,
                                    std::string* problem) {
    std::optional<DeviceRunResult> result = read_result(folder);
    if (result) {
        *events = result->events;
        *refused = result->refused;
    }
    if (!end.start_error.empty()) {
        *problem = end.start_error;
        return std::nullopt;
    }
    const std::optional<json::Value> report = read_crash(folder);
    // A crash report counts as a death whatever the exit status. A non-zero status does so only
    // without a result, because a run that got to its end writes one and exits with 1 for a
    // violation or 2 for a setup problem. So status 1 with a result is a violation, and without
    // one a crash.
    const bool died = end.signal != 0 || report || (end.exit_status != 0 && !result);
    if (!died && end.exit_status == 2) {
        *problem = read_text(error_file(folder));
        return std::nullopt;
    }
    if (!died && !(result && result->violation)) return std::nullopt;
    Finding finding;
    finding.folder = folder;
    finding.lines = read_lines(folder);
    finding.signal = end.signal;
    finding.exit_status = end.exit_status;
    // Tested before the report, so a run ended by the time limit is a hang even if it also left a
    // crash report.
    if (end.signal == SIGALRM) {
        finding.kind = "hang";
        finding.message = "the run outlived its time limit";
    } else if (report) {
        // The home screen's crash reporter said what stopped it and where.
        finding.kind = "crash";
        finding.crash_reason = without_noise(report->value("reason", ""));
        finding.message = "the home screen crashed: " + report->value("reason", "");
        if (report->contains("library") && (*report)["library"].is_string())
            finding.message += " (in " + (*report)["library"].get<std::string>() + ")";
    } else if (died) {
        // Died without a report (the reporter could not run): how it ended.
        const std::string errors = read_text(error_file(folder));
        finding.kind = "crash";
        finding.crash_reason = crash_reason(errors);
        finding.message = end.signal ? suite::signal_words(end.signal) : "exit status " + std::to_string(end.exit_status);
        if (!finding.crash_reason.empty()) finding.message += ": " + finding.crash_reason;
    } else {
        // The line index counts from 0 and its line is kept: with violation_line 4 and seven lines
        // read, the first five stay. An index of -1, from a result that names no line, cuts
        // nothing.
        finding.kind = result->violation->invariant;
        finding.message = result->violation->message;
        finding.expect_lines = result->violation->expect_lines;
        // Only what ran up to the violation counts.
        if (result->violation_line >= 0 && static_cast<std::size_t>(result->violation_line) + 1 < finding.lines.size())
            finding.lines.resize(static_cast<std::size_t>(result->violation_line) + 1);
    }
    return finding;
}

CampaignResult run_campaign(const CampaignSpec& spec) {
    const auto start = std::chrono::steady_clock::now();
    CampaignResult result;
    std::vector<PlannedRun> planned;
    const long cells = static_cast<long>(spec.systems.size());
    const long run_events = std::max(spec.run_events, 1L);
    for (long cell = 0; cell < cells; ++cell) {
        const scenario::System& system = spec.systems[static_cast<std::size_t>(cell)];
        result.tallies.push_back(SystemTally{system, 0, 0, 0, 0});
        // The remainder goes to the first systems, one event each: 10 events over 3 systems give
        // 4, 3 and 3. With run_events at 2, a share of 3 becomes runs of 2 and 1. Without systems
        // the loop body is not reached, so nothing is divided by 0.
        long left = spec.events / cells + (cell < spec.events % cells ? 1 : 0);
        for (long index = 0; left > 0; ++index) {
            const long events = std::min(left, run_events);
            left -= events;
            planned.push_back(PlannedRun{static_cast<std::size_t>(cell), index, events, run_seed(spec.seed, system, index),
                                         spec.work_folder / scenario::system_slug(system) / std::to_string(index)});
        }
    }
    // Runs of every system side by side, so that a short campaign reaches them all.
    std::stable_sort(planned.begin(), planned.end(),
                     [](const PlannedRun& a, const PlannedRun& b) { return a.index < b.index; });
    // The output and error files lie beside the run folders, so their parent has to exist before a
    // job starts; the run folder itself is made by the child.
    for (const scenario::System& system : spec.systems) {
        std::error_code ec;
        fs::create_directories(spec.work_folder / scenario::system_slug(system), ec);
    }
    std::vector<suite::Job> jobs;
    for (const PlannedRun& run : planned) {
        DeviceRunSpec device;
        device.system = result.tallies[run.tally].system;
        device.seed = run.seed;
        device.events = run.events;
        device.checks = spec.checks;
        device.folder = run.folder;
        device.template_dir = spec.template_dir;
        jobs.push_back(limited_job([device] { return run_device(device); }, run.folder, spec.time_limit_seconds));
    }
    // Ends arrive in whatever order the processes finish. planned is not reordered once the jobs
    // are built, so index names the same run in both lists.
    suite::run_jobs(jobs, spec.jobs, [&](std::size_t index, const suite::JobEnd& end) {
        const PlannedRun& run = planned[index];
        SystemTally& tally = result.tallies[run.tally];
        long events = 0, refused = 0;
        std::string problem;
        std::optional<Finding> finding = read_run_end(run.folder, end, &events, &refused, &problem);
        ++tally.runs;
        tally.events += events;
        tally.refused += refused;
        if (!problem.empty()) result.problems.push_back(scenario::system_label(tally.system) + " run " +
                                                        std::to_string(run.index) + ": " + problem);
        if (finding) {
            finding->system = tally.system;
            finding->run = run.index;
            finding->run_seed = run.seed;
            finding->run_events = run.events;
            const bool note = is_note(*finding);
            if (note) ++tally.unreachable;
            else ++tally.findings;
            // Notes are counted, not shrunk: their folders go, and only the first
            // few are listed.
            if (note) finding->lines.clear();
            // A system's fourth note is counted in unreachable but not listed. The finding may be
            // moved from here, hence the flag taken before.
            if (!note || tally.unreachable <= s_listed_notes) result.findings.push_back(std::move(*finding));
            if (!note) return;
        }
        // Reached by runs that found nothing, by notes and by runs with a problem, whose text was
        // already copied out of the error file. Other findings returned above and keep their
        // folder and streams.
        std::error_code ec;
        fs::remove_all(run.folder, ec);
        fs::remove(run.folder.string() + ".out", ec);
        fs::remove(error_file(run.folder), ec);
    });
    // Findings in the order of the runs, whichever ended first.
    std::stable_sort(result.findings.begin(), result.findings.end(), [&](const Finding& a, const Finding& b) {
        if (a.run != b.run) return a.run < b.run;
        return scenario::system_slug(a.system) < scenario::system_slug(b.system);
    });
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace sim::monkey
