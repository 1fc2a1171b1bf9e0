/*
 * Cuts a failing run down to fewer lines by running candidate lists as separate jobs and keeping
 * those that fail in the same way. Shrinker first tries the run without its refused lines, then
 * hands the events after the boot to delta debugging, and then the device lines before it.
 * delta_debug proposes subsets, lines_with turns them into line lists, and first_failing runs
 * these and reports which one failed. write_finding then saves the result as a scenario and runs
 * the saved file once more to see whether it fails as the finding did.
 */
#include "monkey/shrinking.h"

#include <csignal>
#include <fstream>
#include <map>

#include "monkey/delta_debugging.h"
#include "monkey/device_run.h"
#include "scenario/tokenizer.h"
#include "suite/system_run.h"
#include "verbs/scenario_parser.h"

namespace sim::monkey {
namespace {

namespace fs = std::filesystem;

// Lines that stay whatever is removed: comments, the system and the boot.
bool pinned(const std::string& line) {
    const std::string text = scenario::trim(line);
    if (text.empty() || text[0] == '#') return true;
    // With no space in the line, find gives npos and the whole line is the word, as for a bare
    // `boot`.
    const std::string word = text.substr(0, text.find(' '));
    return word == "os" || word == "idiom" || word == "boot";
}

// Without a boot line this is the number of lines, so every line counts as before the boot and
// none as an event.
std::size_t boot_index(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (scenario::trim(lines[i]) == "boot") return i;
    return lines.size();
}

bool is_refusal(const std::string& line) { return line.rfind(refused_mark, 0) == 0; }

// Refusals a candidate may have: `vantric-sim run` stops at a refused line, so none,
// but for the closing's own refused close taps, which a close-reachable finding is.
bool refusals_allowed(const Finding& target, const std::vector<std::string>& lines) {
    // Order matters: a refusal before the closing mark rules the candidate out even for a
    // close-reachable finding.
    bool closing = false;
    for (const std::string& line : lines) {
        if (scenario::trim(line) == closing_mark) closing = true;
        if (is_refusal(line) && !(closing && target.kind == "close-reachable")) return false;
    }
    return true;
}

// Messages are not compared, as a shorter run may word the same failure differently. A crash must
// match in signal, exit status and reason, or shrinking could drift to another crash.
bool same_failure(const Finding& a, const Finding& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == "crash") return a.signal == b.signal && a.exit_status == b.exit_status && a.crash_reason == b.crash_reason;
    return true;
}

// Holds the best list so far in m_lines and replaces it only by one that failed, apart from the
// old refusal marks. The finding and the spec are held by reference and must outlive it.
class Shrinker {
public:
    Shrinker(const Finding& finding, const ShrinkSpec& spec) : m_finding(finding), m_spec(spec), m_lines(finding.lines) {}

    ShrunkFinding run();

private:
    // Shrinks the lines at these indexes, the others kept.
    void shrink(const std::vector<std::size_t>& free, std::size_t budget);
    std::vector<std::string> lines_with(const std::vector<std::size_t>& free, const Subset& kept) const;
    std::optional<std::size_t> first_failing(const std::vector<std::vector<std::string>>& candidates);

    const Finding& m_finding;
    const ShrinkSpec& m_spec;
    std::vector<std::string> m_lines;
    // What the latest failing candidate reported; empty as long as none has failed.
    std::optional<Finding> m_last;
    // Tries are charged against the budget, while m_trial only numbers the folders, so that no two
    // trials share one.
    std::size_t m_tries = 0;
    std::size_t m_trial = 0;
    bool m_exhausted = false;
    // Whether candidates may have refused lines (when the run fails only with them).
    bool m_refusals = false;
};

std::vector<std::string> Shrinker::lines_with(const std::vector<std::size_t>& free, const Subset& kept) const {
    std::vector<bool> keep(m_lines.size(), true);
    for (std::size_t index : free) keep[index] = false;
    for (std::size_t k : kept) keep[free[k]] = true;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (keep[i]) lines.push_back(m_lines[i]);
    return lines;
}

// Runs the candidates in batches and stops after the first batch with a failure. With 4 jobs and
// 10 candidates, if 5 and 6 fail, the second batch gives 4 + 1 = 5 and the last two never run.
std::optional<std::size_t> Shrinker::first_failing(const std::vector<std::vector<std::string>>& candidates) {
    // At least 1, since a batch of 0 would never move the loop on.
    const int batch = std::max(m_spec.jobs, 1);
    for (std::size_t from = 0; from < candidates.size(); from += static_cast<std::size_t>(batch)) {
        const std::size_t to = std::min(candidates.size(), from + static_cast<std::size_t>(batch));
        std::vector<suite::Job> jobs;
        std::vector<fs::path> folders;
        for (std::size_t i = from; i < to; ++i) {
            const fs::path folder = m_spec.work_folder / ("trial-" + std::to_string(m_trial++));
            std::error_code ec;
            fs::create_directories(folder, ec);
            // The candidate's `file` lines name their sources as files/N.plist, so each trial
            // folder needs its own copy.
            fs::copy(m_finding.folder / "files", folder / "files", fs::copy_options::recursive, ec);
            DeviceRunSpec device;
            device.system = m_finding.system;
            device.replay = candidates[i];
            device.checks = m_spec.checks;
            device.folder = folder;
            device.template_dir = m_spec.template_dir;
            // The job runs after this pass of the loop has ended, so it captures the device by
            // value.
            jobs.push_back(limited_job([device] { return run_device(device); }, folder, m_spec.time_limit_seconds));
            folders.push_back(folder);
        }
        // Sorted by index, so the earliest failing candidate wins whichever job ends first, and
        // the result does not depend on timing.
        std::map<std::size_t, Finding> failing;
        suite::run_jobs(jobs, batch, [&](std::size_t index, const suite::JobEnd& end) {
            long events = 0, refused = 0;
            std::string problem;
            auto found = read_run_end(folders[index], end, &events, &refused, &problem);
            if (found && same_failure(*found, m_finding) && (m_refusals || refusals_allowed(m_finding, found->lines)))
                failing.emplace(index, std::move(*found));
        });
        // Only now, because read_run_end has to read the folders first.
        for (const fs::path& folder : folders) {
            std::error_code ec;
            fs::remove_all(folder, ec);
            fs::remove(folder.string() + ".out", ec);
            fs::remove(error_file(folder), ec);
        }
        if (!failing.empty()) {
            m_last = std::move(failing.begin()->second);
            return from + failing.begin()->first;
        }
    }
    return std::nullopt;
}

void Shrinker::shrink(const std::vector<std::size_t>& free, std::size_t budget) {
    if (free.empty()) return;
    Shrunk shrunk = delta_debug(
        free.size(),
        [&](const std::vector<Subset>& subsets) {
            std::vector<std::vector<std::string>> candidates;
            for (const Subset& subset : subsets) candidates.push_back(lines_with(free, subset));
            return first_failing(candidates);
        },
        budget);
    m_tries += shrunk.tries;
    m_exhausted = m_exhausted || shrunk.exhausted;
    // Lines move up here, which makes the indexes in `free` stale. They must be collected anew
    // before the next call.
    m_lines = lines_with(free, shrunk.kept);
}

ShrunkFinding Shrinker::run() {
    // A trial that hangs again lasts until its time limit, so a hang gets far fewer tries.
    const std::size_t budget = m_finding.kind == "hang" ? 40 : m_spec.budget;
    // The refused lines did nothing, as a rule: first without them (and their
    // marks), which `vantric-sim run` can replay; else with them.
    std::vector<std::string> kept;
    bool closing = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (scenario::trim(m_lines[i]) == closing_mark) closing = true;
        // The mark stands on the line after the refused one. From a tap, its mark and a second
        // tap, only the second tap is kept. In the closing of a close-reachable finding the
        // refused tap stays and only its mark goes.
        const bool refused = i + 1 < m_lines.size() && is_refusal(m_lines[i + 1]);
        if (is_refusal(m_lines[i]) || (refused && !(closing && m_finding.kind == "close-reachable"))) continue;
        kept.push_back(m_lines[i]);
    }
    ++m_tries;
    if (first_failing({kept})) {
        m_lines = kept;
    } else {
        // The failure needs the refused lines, so they stay and later candidates may be refused
        // too. Only the old marks are removed.
        m_refusals = true;
        std::erase_if(m_lines, is_refusal);
    }
    // Reads m_lines at the time of the call, so it gives fresh indexes after each round of
    // shrinking.
    auto free_lines = [&](bool events) {
        std::vector<std::size_t> free;
        const std::size_t boot = boot_index(m_lines);
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (!pinned(m_lines[i]) && (events ? i > boot : i < boot)) free.push_back(i);
        return free;
    };
    // Counted after the refused lines were dropped, so events_before may be less than the events
    // of the whole run.
    const long before = static_cast<long>(free_lines(true).size());
    shrink(free_lines(true), budget);
    // Device lines get what is left: after 25 tries of 40, 15 remain. Each of these trials already
    // runs the shortened events.
    if (m_tries < budget) shrink(free_lines(false), budget - m_tries);
    ShrunkFinding out;
    out.lines = m_lines;
    // Expectations and message come from the same finding. If no trial failed, the original's are
    // used.
    out.expect_lines = m_last ? m_last->expect_lines : m_finding.expect_lines;
    out.message = m_last ? m_last->message : m_finding.message;
    out.events_before = before;
    out.events_after = static_cast<long>(free_lines(true).size());
    out.tries = m_tries;
    out.exhausted = m_exhausted;
    return out;
}

std::string header(const Finding& finding, const ShrunkFinding& shrunk, std::uint64_t campaign_seed) {
    const std::string system = scenario::system_label(finding.system);
    std::string text;
    text += "# Found by vantric-sim monkey --seed " + std::to_string(campaign_seed) + ": " + system + ", run " +
            std::to_string(finding.run) + " (seed " + std::to_string(finding.run_seed) + ").\n";
    text += "# Invariant: " + finding.kind + ": " + shrunk.message + "\n";
    text += "# Shrunk by delta debugging from " + std::to_string(shrunk.events_before) + " events to " +
            std::to_string(shrunk.events_after) + " (" + std::to_string(shrunk.tries) + " tries" +
            (shrunk.exhausted ? ", stopped at the budget" : "") + ").\n";
    // Limits the campaign to this system and asks for just enough events to reach the run: for run
    // 3 with 200 events each, (3 + 1) * 200 = 800.
    text += "# The whole run again: vantric-sim monkey --seed " + std::to_string(campaign_seed) + " --os " +
            scenario::os_text(finding.system.os) + " --idiom " + scenario::idiom_name(finding.system.idiom) +
            " --events " + std::to_string((finding.run + 1) * finding.run_events) + " --run-events " +
            std::to_string(finding.run_events) + "\n";
    return text;
}

// The host files the lines copy in ("file PATH files/N.plist").
std::vector<std::string> host_files(const std::vector<std::string>& lines) {
    std::vector<std::string> files;
    for (const std::string& line : lines) {
        const std::string text = scenario::trim(line);
        if (text.rfind("file ", 0) != 0) continue;
        // The source is the last word, so spaces in the destination path do no harm.
        files.push_back(text.substr(text.rfind(' ') + 1));
    }
    return files;
}

}  // namespace

ShrunkFinding shrink_finding(const Finding& finding, const ShrinkSpec& spec) {
    Shrinker shrinker(finding, spec);
    return shrinker.run();
}

WrittenFinding write_finding(const Finding& finding, const ShrunkFinding& shrunk, std::uint64_t campaign_seed,
                             const fs::path& out_dir, const ShrinkSpec& spec) {
    WrittenFinding written;
    const fs::path folder = out_dir / (scenario::system_slug(finding.system) + "-run" + std::to_string(finding.run));
    std::error_code ec;
    fs::create_directories(folder / "files", ec);
    // Copies only the files that the shrunk lines still name, and replaces those left by an
    // earlier campaign in the same folder.
    for (const std::string& file : host_files(shrunk.lines)) fs::copy_file(finding.folder / file, folder / file, fs::copy_options::overwrite_existing, ec);
    written.scenario = folder / "monkey.scenario";
    {
        // The block ends the stream's life, so the text is on file before the parser reads it
        // below.
        std::ofstream out(written.scenario);
        out << header(finding, shrunk, campaign_seed);
        for (const std::string& line : shrunk.lines) out << line << "\n";
        for (const std::string& line : shrunk.expect_lines) out << line << "\n";
    }
    verbs::ParseOutcome parsed = verbs::parse_scenario_file(written.scenario);
    if (!parsed.scenario) {
        written.replay_message = parsed.error;
        // For a scenario-line finding, a file that does not parse is the failure itself.
        written.replayed = finding.kind == "scenario-line";
        return written;
    }
    suite::SystemRunSpec run;
    // Points into `parsed`, which must therefore live until the run has been read.
    run.scenario = &*parsed.scenario;
    run.folder = spec.work_folder / "replay";
    run.template_dir = spec.template_dir;
    fs::create_directories(run.folder, ec);
    suite::Job job = with_time_limit(suite::system_run_job(run), spec.time_limit_seconds);
    suite::JobEnd ended;
    suite::run_jobs({job}, 1, [&](std::size_t, const suite::JobEnd& end) { ended = end; });
    suite::SystemRunResult result = suite::read_system_run(run, ended);
    if (finding.kind == "hang") {
        // The time limit ends a job with SIGALRM, so this signal is the sign of a hang.
        written.replayed = ended.signal == SIGALRM;
        written.replay_message = written.replayed ? "the run outlived its time limit" : result.message;
    } else if (finding.kind == "crash") {
        written.replayed = result.outcome == suite::Outcome::crashed;
        written.replay_message = result.message;
    } else {
        // Any other kind has to come back as a failed run; a crash in its place does not count as
        // a replay.
        written.replayed = result.outcome == suite::Outcome::failed;
        written.replay_message = result.message;
    }
    fs::remove_all(run.folder, ec);
    return written;
}

}  // namespace sim::monkey
