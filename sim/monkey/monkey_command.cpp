/*
 * Runs one monkey campaign from the given options to its exit status. The user's checks are parsed
 * before the work folder is made, so a bad check ends the command before any run starts. The
 * campaign then covers each pair of idiom and OS version, and its one result feeds the printed
 * table, the shrinking of findings and the JSON report. Findings that are notes are reported too,
 * but neither shrunk nor counted as failures.
 */
#include "monkey/monkey_command.h"

#include <fstream>
#include <iomanip>
#include <ostream>
#include <set>

#include "json/json_writer.h"
#include "monkey/campaign.h"
#include "monkey/invariants.h"
#include "monkey/shrinking.h"
#include "suite/work_folder.h"
#include "verbs/scenario_parser.h"

namespace sim::monkey {
namespace {

namespace fs = std::filesystem;
using json::Value;

// All or nothing: the first text that does not parse sets *error and drops the checks before it.
// No texts give an empty list, which is not an error.
std::optional<std::vector<scenario::Command>> parse_checks(const std::vector<std::string>& texts, std::string* error) {
    std::vector<scenario::Command> checks;
    for (const std::string& text : texts) {
        // Each text is parsed as the rest of an `expect` line, so a check has the same syntax as
        // an expectation in a scenario.
        verbs::ParseOutcome parsed = verbs::parse_after_boot("expect " + text, "--check", ".");
        // Exactly one command must come out, because only the front one is kept below. When the
        // parser gives no message of its own, the general form of a check is the message.
        if (!parsed.scenario || parsed.scenario->commands.size() != 1) {
            *error = parsed.error.empty() ? "--check: one expectation, PATH OP VALUE" : parsed.error;
            return std::nullopt;
        }
        checks.push_back(parsed.scenario->commands.front());
    }
    return checks;
}

// The product of both lists, with all versions of one idiom before the next idiom: 2 idioms and 3
// versions give 6 systems. If either list is empty there are none.
std::vector<scenario::System> systems_of(const MonkeyOptions& options) {
    std::vector<scenario::System> systems;
    for (long idiom : options.idioms)
        for (const device::OSVersion& os : options.os_versions) systems.push_back(scenario::System{os, idiom});
    return systems;
}

void print_table(const CampaignResult& result, std::ostream& out) {
    // setw holds for the next item only, so it is repeated for each column. The widths must stay
    // equal to those of the heading below, or the columns drift apart.
    auto row = [&](const std::string& name, const SystemTally& tally) {
        out << std::left << std::setw(12) << name << std::right << std::setw(11) << tally.events << std::setw(8)
            << tally.runs << std::setw(10) << tally.refused << std::setw(13) << tally.unreachable << std::setw(10)
            << tally.findings << "\n";
    };
    out << std::left << std::setw(12) << "system" << std::right << std::setw(11) << "events" << std::setw(8) << "runs"
        << std::setw(10) << "refused" << std::setw(13) << "unreachable" << std::setw(10) << "findings" << "\n";
    // Collects the sums for the last row. Its system is never set, since row() takes the name
    // separately.
    SystemTally all;
    for (const SystemTally& tally : result.tallies) {
        row(scenario::system_label(tally.system), tally);
        all.events += tally.events, all.runs += tally.runs, all.refused += tally.refused;
        all.findings += tally.findings, all.unreachable += tally.unreachable;
    }
    row("all", all);
}

// Adds 1 for each finding that is no note. This number, not the length of the findings list,
// decides between exit status 0 and 1.
long failures(const CampaignResult& result) {
    long count = 0;
    for (const Finding& finding : result.findings) count += !is_note(finding);
    return count;
}

long unreachable_count(const CampaignResult& result) {
    long count = 0;
    for (const SystemTally& tally : result.tallies) count += tally.unreachable;
    return count;
}

long count_kind(const CampaignResult& result, const std::string& kind) {
    long count = 0;
    for (const Finding& finding : result.findings) count += finding.kind == kind;
    return count;
}

}  // namespace

int run_monkey(const MonkeyOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    auto checks = parse_checks(options.checks, &error);
    if (!checks) {
        err << "vantric-sim monkey: " << error << "\n";
        return 2;
    }
    auto work = suite::WorkFolder::make(std::nullopt, "monkey", &error);
    if (!work) {
        err << "vantric-sim monkey: " << error << "\n";
        return 2;
    }
    // Runs and shrink trials get separate subfolders of the work folder, `runs` here and `shrink`
    // below, so their folders cannot collide.
    CampaignSpec campaign;
    campaign.seed = options.seed;
    campaign.events = options.events;
    campaign.run_events = options.run_events;
    campaign.systems = systems_of(options);
    campaign.jobs = options.jobs;
    campaign.time_limit_seconds = options.time_limit_seconds;
    campaign.checks = *checks;
    campaign.work_folder = work->path() / "runs";
    campaign.template_dir = options.template_dir;
    out << "vantric-sim monkey: seed " << options.seed << ", " << options.events << " events on "
        << campaign.systems.size() << (campaign.systems.size() == 1 ? " system" : " systems") << " in runs of "
        << options.run_events << ", " << options.jobs << " at once\n\n";
    // The campaign forks. Text still in the buffer would be copied into the children and could
    // come out more than once.
    out.flush();
    CampaignResult result = run_campaign(campaign);
    print_table(result, out);
    // Problems do not stop the command here: findings are still shrunk and the report written, and
    // the status is decided at the end.
    for (const std::string& problem : result.problems) err << "vantric-sim monkey: " << problem << "\n";

    ShrinkSpec shrink;
    shrink.jobs = options.jobs;
    shrink.time_limit_seconds = options.time_limit_seconds;
    // The same checks as in the campaign. A finding that came from a user's check could not fail
    // again in a trial that lacks it.
    shrink.checks = *checks;
    shrink.work_folder = work->path() / "shrink";
    shrink.template_dir = options.template_dir;

    Value report = Value::object();
    report["seed"] = options.seed;
    report["events"] = options.events;
    report["runEvents"] = options.run_events;
    report["seconds"] = result.seconds;
    report["invariants"] = invariant_names();
    Value systems = Value::array();
    for (const SystemTally& tally : result.tallies)
        systems.push_back(Value{{"system", scenario::system_label(tally.system)}, {"events", tally.events},
                                {"runs", tally.runs}, {"refused", tally.refused}, {"unreachable", tally.unreachable},
                                {"findings", tally.findings}});
    report["systems"] = std::move(systems);
    Value findings = Value::array();
    // The pairs of kind and system already shrunk. Of three crashes on one system the first is
    // shrunk, and the other two are only listed in the report.
    std::set<std::string> shrunk_kinds;
    int shrunk_count = 0;
    for (const Finding& finding : result.findings) {
        // As text the 64-bit run seed keeps all its digits, even for a reader that holds JSON
        // numbers as doubles, which are exact only up to 2^53.
        Value entry{{"system", scenario::system_label(finding.system)}, {"run", finding.run},
                    {"runSeed", std::to_string(finding.run_seed)}, {"invariant", finding.kind},
                    {"message", finding.message}};
        const std::string key = finding.kind + " " + scenario::system_slug(finding.system);
        if (is_note(finding)) entry["note"] = true;
        // The insert must come last: it has a side effect, and thanks to the short circuit neither
        // a note nor a finding past the limit takes up a key.
        if (!is_note(finding) && shrunk_count < options.shrink_limit && shrunk_kinds.insert(key).second) {
            ++shrunk_count;
            out << "\nfinding: " << scenario::system_label(finding.system) << " run " << finding.run << ": "
                << finding.kind << ": " << finding.message << "\n";
            // Shows the finding before the trials, which can take long, and empties the buffer
            // before more processes are started.
            out.flush();
            ShrunkFinding shrunk = shrink_finding(finding, shrink);
            WrittenFinding written = write_finding(finding, shrunk, options.seed, options.out_dir, shrink);
            out << "  shrunk from " << shrunk.events_before << " events to " << shrunk.events_after << " ("
                << shrunk.tries << " tries): " << written.scenario.string() << "\n"
                << "  vantric-sim run " << (written.replayed ? "replays it: " : "does NOT replay it: ")
                << written.replay_message << "\n";
            // Only shrunk findings get these five fields, so a reader of the report must expect
            // entries without them.
            entry["scenario"] = written.scenario.string();
            entry["eventsBefore"] = shrunk.events_before;
            entry["eventsAfter"] = shrunk.events_after;
            entry["replayed"] = written.replayed;
            entry["replayMessage"] = written.replay_message;
        }
        findings.push_back(std::move(entry));
    }
    report["findings"] = std::move(findings);
    report["unreachable"] = unreachable_count(result);
    report["problems"] = result.problems;
    const long crashes = count_kind(result, "crash"), hangs = count_kind(result, "hang");
    const long found = failures(result);
    const long unreachable = unreachable_count(result);
    out << "\n" << found << " findings (crashes " << crashes << ", hangs " << hangs << "), " << unreachable
        << " runs with a close button out of reach, in "
        << std::fixed << std::setprecision(1) << result.seconds << " s\n";
    std::error_code ec;
    fs::create_directories(options.out_dir, ec);
    std::ofstream(options.out_dir / "monkey.json") << json::write(report) << "\n";
    out << "written: " << (options.out_dir / "monkey.json").string() << "\n";
    // Problems outrank findings: a campaign with both returns 2, not 1.
    if (!result.problems.empty()) return 2;
    return found == 0 ? 0 : 1;
}

}  // namespace sim::monkey
