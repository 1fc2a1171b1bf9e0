/*
 * Runs one device in the current process and leaves what happened in the run's folder for the
 * parent to read. Lines come from the plan and the event generator, or from a replay, and pass
 * through line(), which records and parses them and has execute() run them; after boot the
 * resulting state is checked. The first violation stops the run, and finish() writes result.json.
 * The readers at the end turn lines.txt, result.json and the crash file back into values, so names
 * and keys have to agree on both sides.
 */
#include "monkey/device_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "json/json_path.h"
#include "objc/ref.h"
#include "runner/crash_reporter.h"
#include "runner/device_channel.h"
#include "runner/targets.h"
#include "state/inspector.h"
#include "json/json_writer.h"
#include "monkey/device_plan.h"
#include "monkey/event_generator.h"
#include "scenario/tokenizer.h"
#include "scenario/value_reader.h"
#include "verbs/command_runner.h"
#include "verbs/expectation.h"
#include "verbs/scenario_parser.h"
#include "verbs/verb_table.h"

namespace sim::monkey {
namespace {

namespace fs = std::filesystem;
using json::Value;

constexpr const char* s_file_name = "monkey";
// Windows the closing works through before it gives up (more can open meanwhile).
constexpr int s_closing_rounds = 64;

runner::RunOptions run_options(const DeviceRunSpec& spec) {
    runner::RunOptions options;
    options.out_dir = spec.folder / "out";
    options.template_dir = spec.template_dir;
    // Inside the run's folder, so that a run that dies leaves nothing elsewhere.
    options.device_dir = spec.folder / "device";
    return options;
}

// A refusal's first line without its "monkey:LINE: " (every line is line 1 here).
std::string reason_of(const std::string& refusal) {
    // "monkey:1: no such window", followed by more lines, becomes "no such window". The search
    // takes the first ": " past the prefix, so a later one inside the reason stays. A refusal
    // without the prefix keeps its whole first line.
    std::string reason = refusal.substr(0, refusal.find('\n'));
    const std::string prefix = std::string(s_file_name) + ":";
    if (reason.rfind(prefix, 0) == 0) {
        const std::size_t colon = reason.find(": ", prefix.size());
        if (colon != std::string::npos) reason = reason.substr(colon + 2);
    }
    return scenario::trim(reason);
}

// The runner's own points for drags of a window's title bar and stretch handle.
template <typename Find>
std::optional<std::array<double, 2>> target_point(long window, Find find) {
    std::string error;
    UIView* view = runner::floating_window(window, &error);
    if (!view) return std::nullopt;
    runner::Target target = find(view);
    if (!target.point) return std::nullopt;
    return std::array<double, 2>{target.point->x, target.point->y};
}

TargetProbe live_probe() {
    TargetProbe probe;
    probe.title = [](long window) { return target_point(window, runner::title_drag_point); };
    probe.stretch = [](long window) { return target_point(window, runner::stretch_point); };
    return probe;
}

// What became of one line.
enum class LineEnd { done, refused, stop };

// Holds one run from start() to finish(). The streams are declared before the runner, which is
// given them and so needs them built first. The spec is kept by reference and has to outlive the
// run. The random source and the file names serve the plan first and the generator after it, so no
// file name is used twice.
class DeviceRun {
public:
    explicit DeviceRun(const DeviceRunSpec& spec)
        : m_spec(spec), m_runner(s_file_name, run_options(spec), m_out, m_err), m_random(spec.seed) {}

    int run();

private:
    bool start();
    void make_lines();
    void replay_lines();
    void closing();
    LineEnd line(const std::string& text);
    void record(const std::string& text);
    LineEnd execute(const scenario::Command& command);
    void after_event(const scenario::Command& command, bool done);
    void found(Violation violation);
    void write_files(const std::vector<HostFile>& files);
    int finish(int status);

    const DeviceRunSpec& m_spec;
    std::ostringstream m_out, m_err;
    verbs::CommandRunner m_runner;
    RandomSource m_random;
    FileNames m_names;
    int m_progress = -1;
    long m_line_count = 0;
    bool m_booted = false;
    bool m_closing = false;
    // After a close tap: whether the window it reached is still open.
    bool m_still_open = false;
    // The window whose close tap the closing saw refused last (-1: none).
    long m_close_refused = -1;
    // m_state is the state after the last event, thus the one before the event being run;
    // m_boot_state stays as it was at boot, as the baseline for check_state.
    Value m_state, m_boot_state;
    DeviceRunResult m_result;
    std::string m_setup_problem;
};

bool DeviceRun::start() {
    std::error_code ec;
    fs::create_directories(m_spec.folder / "files", ec);
    fs::create_directories(m_spec.folder / "out", ec);
    m_progress = ::open((m_spec.folder / "lines.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (m_progress < 0) {
        m_setup_problem = "cannot write " + (m_spec.folder / "lines.txt").string();
        return false;
    }
    if (!m_runner.prepare()) {
        m_setup_problem = m_err.str();
        return false;
    }
    return true;
}

// Callers write the files before they run the line that copies them in.
void DeviceRun::write_files(const std::vector<HostFile>& files) {
    for (const HostFile& file : files) {
        std::ofstream out(m_spec.folder / file.name, std::ios::binary);
        out << file.bytes;
    }
}

// The violation points at the line recorded last, counted from 0. For a refused event that is the
// refusal mark, not the event's own line above it.
void DeviceRun::found(Violation violation) {
    m_result.violation = std::move(violation);
    m_result.violation_line = m_line_count - 1;
}

void DeviceRun::record(const std::string& text) {
    // One call for the line, so that it stays whole if the run dies.
    const std::string written = text + "\n";
    if (::write(m_progress, written.data(), written.size()) < 0) m_setup_problem = "cannot write lines.txt";
    ++m_line_count;
}

LineEnd DeviceRun::line(const std::string& text) {
    // Recorded before it is parsed or run, so a line that kills the process is the last one in
    // lines.txt.
    record(text);
    const std::string trimmed = scenario::trim(text);
    // The mark comes through here in a replay too, so a replay judges the refused close taps after
    // it as the first run did.
    if (trimmed == closing_mark) m_closing = true;
    if (trimmed.empty() || trimmed[0] == '#') return LineEnd::done;
    const fs::path& host_folder = m_spec.folder;
    verbs::ParseOutcome parsed = m_booted ? verbs::parse_after_boot(text, s_file_name, host_folder)
                                          : verbs::parse_scenario(text, s_file_name, host_folder);
    // One line has to yield one command. A line that does not parse is a violation and not a setup
    // problem, so the campaign lists it as a finding.
    if (!parsed.scenario || parsed.scenario->commands.size() != 1) {
        found(Violation{"scenario-line", "the line does not parse: " + parsed.error, {}});
        return LineEnd::stop;
    }
    return execute(parsed.scenario->commands.front());
}

// The window a close tap aims at, followed through the tap without holding it.
class CloseTarget {
public:
    // The window is looked up before the tap, as its place in the list may belong to another
    // window afterwards. Other commands and an index out of range leave the reference empty, and
    // still_open() is then false.
    explicit CloseTarget(const scenario::Command& command) {
        if (command.verb != scenario::Verb::button || command.part != scenario::WindowPart::close) return;
        std::vector<UIView*> windows = inspect::floating_windows();
        if (command.window >= 0 && static_cast<std::size_t>(command.window) < windows.size())
            m_window = windows[static_cast<std::size_t>(command.window)];
    }
    bool still_open() const {
        UIView* window = m_window.get();
        if (!window) return false;
        const std::vector<UIView*> windows = inspect::floating_windows();
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }

private:
    WeakRef<UIView> m_window;
};

LineEnd DeviceRun::execute(const scenario::Command& command) {
    const verbs::VerbRow& row = verbs::verb_row(command.verb);
    const CloseTarget target(command);
    const bool done = m_runner.execute(command);
    m_still_open = done && target.still_open();
    // Taken out and emptied at once, so that the next refusal does not carry this one's text.
    const std::string refusal = m_err.str();
    m_err.str("");
    if (!m_booted) {
        // Before boot a refusal is a setup problem: status 2, no event counted and no finding.
        if (!done) {
            m_setup_problem = refusal;
            return LineEnd::stop;
        }
        if (row.effect == verbs::Effect::boots) {
            m_booted = true;
            m_boot_state = m_runner.session().state();
            m_state = m_boot_state;
            if (auto violation = check_state(m_state, m_boot_state)) {
                found(std::move(*violation));
                return LineEnd::stop;
            }
        }
        return LineEnd::done;
    }
    ++m_result.events;
    if (!done) {
        ++m_result.refused;
        record(refused_mark + reason_of(refusal));
    }
    const bool close_tap = command.verb == scenario::Verb::button && command.part == scenario::WindowPart::close;
    // m_state still holds the windows from before this command, since after_event() replaces it
    // further down.
    const bool window_there = command.window < static_cast<long>(m_state["windows"].size());
    // A finger left down refuses every tap; the closing lifts it first.
    const bool finger_free = !m_runner.session().person().finger_down();
    // Say the close tap on window 2 is refused: 2 is remembered, closing() drags the title bar and
    // taps again, and a second refusal finds 2 here and ends the run. A close tap that works
    // resets the memory, so another window that later gets index 2 starts afresh.
    if (!done && close_tap && m_closing && window_there && finger_free) {
        // The closing brought the window back once; a second refusal is a finding.
        if (m_close_refused == command.window) {
            found(Violation{"close-reachable", reason_of(refusal), {}});
            return LineEnd::stop;
        }
        m_close_refused = command.window;
    } else if (done && close_tap) {
        m_close_refused = -1;
    }
    after_event(command, done);
    return m_result.violation ? LineEnd::stop : done ? LineEnd::done : LineEnd::refused;
}

void DeviceRun::after_event(const scenario::Command& command, bool done) {
    // The general state check goes first, then the close check, then the campaign's own checks,
    // and the first to fail is the one kept. m_state must be replaced last, because check_close is
    // given the state from before the tap.
    Value now = m_runner.session().state();
    std::optional<Violation> violation = check_state(now, m_boot_state);
    if (!violation && done && command.verb == scenario::Verb::button && command.part == scenario::WindowPart::close)
        violation = check_close(m_state, command.window, m_still_open);
    for (std::size_t i = 0; !violation && i < m_spec.checks.size(); ++i) {
        const scenario::Command& check = m_spec.checks[i];
        json::PathResult at = json::resolve(now, check.name);
        if (at.value && verbs::expectation::holds(check.expect_operator, *at.value, check.expected, check.tolerance)) continue;
        // The name is the check's source without its first word: "expect a == 1" gives "check a ==
        // 1". A source without a space is kept whole, since npos plus one is 0. A path that does
        // not resolve fails too, with its error as the message.
        violation = Violation{"check " + check.source.substr(check.source.find(' ') + 1),
                              check.name + (at.value ? " is " + json::write(*at.value, json::Style::compact) : ": " + at.error),
                              {check.source}};
    }
    if (violation) found(std::move(*violation));
    m_state = std::move(now);
}

void DeviceRun::make_lines() {
    DevicePlan plan = plan_device(m_random, m_spec.system, m_names);
    write_files(plan.files);
    for (const std::string& text : plan.lines)
        if (line(text) == LineEnd::stop) return;
    EventGenerator generator(m_random, plan.apps, m_names, live_probe());
    // The generator chooses from m_state, which the event before has just renewed, so events have
    // to be made one at a time and not in advance. closing() is reached only if no line stopped
    // the run.
    for (long i = 0; i < m_spec.events; ++i) {
        Event event = generator.next(m_state);
        write_files(event.files);
        if (line(event.line) == LineEnd::stop) return;
    }
    closing();
}

void DeviceRun::closing() {
    if (line(closing_mark) == LineEnd::stop) return;
    if (m_runner.session().person().finger_down() && line("touch up") == LineEnd::stop) return;
    if (line("home") == LineEnd::stop || line("wait 0.5") == LineEnd::stop) return;
    for (int round = 0; round < s_closing_rounds; ++round) {
        // The last window is closed first. These references point into m_state, which the next
        // line replaces, so what is needed from them is read before that, and the index is kept as
        // text.
        const Value& windows = m_state["windows"];
        if (windows.empty()) break;
        const std::string n = std::to_string(windows.size() - 1);
        const Value& window = windows.back();
        // A window that is not open gets a tap on its min button before the close tap; one without
        // the key counts as open.
        if (window.value("isOpen", Value(true)) == false) {
            if (line("button " + n + " min") == LineEnd::stop || line("wait 0.3") == LineEnd::stop) return;
        }
        LineEnd closed = line("button " + n + " close");
        if (closed == LineEnd::stop) return;
        if (closed == LineEnd::refused) {
            // Brought back by its title bar to the screen's top left, then tried again.
            const Value& frame = m_state["windows"].back().value("screenFrame", Value::array({0, 0, 0, 0}));
            // The drag is the way from the frame's corner to (20, 80): from (350, 600) it is -330
            // and -520. Each part is clamped to max_coordinate less one, so a window very far off
            // may stop short of the corner.
            const double reach = scenario::max_coordinate - 1;
            const double dx = std::clamp(20 - frame[0].get<double>(), -reach, reach);
            const double dy = std::clamp(80 - frame[1].get<double>(), -reach, reach);
            if (line("title " + n + " drag " + number_text(dx) + " " + number_text(dy)) == LineEnd::stop) return;
            if (line("wait 0.3") == LineEnd::stop || line("button " + n + " close") == LineEnd::stop) return;
        }
        if (line("wait 0.3") == LineEnd::stop) return;
    }
    line("wait 1");
}

// No files are written here, so those the lines copy in must already be in the run's folder.
// closing() is not called either: the close taps made are those in the lines.
void DeviceRun::replay_lines() {
    for (const std::string& text : *m_spec.replay)
        if (line(text) == LineEnd::stop) return;
}

// Called on each way out of run(). read_run_end relies on the file written here: a non-zero exit
// status without a readable result is taken for a crash.
int DeviceRun::finish(int status) {
    Value result = Value::object();
    result["events"] = m_result.events;
    result["refused"] = m_result.refused;
    if (m_result.violation) {
        Value violation = Value::object();
        violation["invariant"] = m_result.violation->invariant;
        violation["message"] = m_result.violation->message;
        violation["expect"] = m_result.violation->expect_lines;
        violation["line"] = m_result.violation_line;
        result["violation"] = std::move(violation);
    }
    if (!m_setup_problem.empty()) result["problem"] = scenario::trim(m_setup_problem);
    std::ofstream(m_spec.folder / "result.json") << json::write(result) << "\n";
    if (m_progress >= 0) ::close(m_progress);
    return status;
}

// Status 0 means nothing was found, 1 a violation and 2 a setup problem, which is tested first and
// so outranks a violation.
int DeviceRun::run() {
    if (!start()) {
        std::cerr << "vantric-sim monkey: " << m_setup_problem << "\n";
        return finish(2);
    }
    if (m_spec.replay) replay_lines();
    else make_lines();
    if (!m_setup_problem.empty()) {
        std::cerr << "vantric-sim monkey: " << m_setup_problem << "\n";
        return finish(2);
    }
    return finish(m_result.violation ? 1 : 0);
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int run_device(const DeviceRunSpec& spec) {
    // The home screen's crash reporter (the one a supervised run has) reports into
    // the run's folder; the campaign reads it when the process ends.
    std::error_code ec;
    fs::create_directories(spec.folder, ec);
    const int crash_channel =
        ::open((spec.folder / crash_file).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    // Installed before the DeviceRun is built, so that a crash while the runner is being
    // constructed is covered too.
    runner::crash_reporter::install(crash_channel);
    DeviceRun run(spec);
    return run.run();
}

std::optional<json::Value> read_crash(const fs::path& folder) {
    std::optional<json::Value> report;
    const int fd = ::open((folder / crash_file).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return report;
    runner::device_channel::Reader reader(fd);
    while (auto message = reader.next())
        if (message->contains("crash")) report = std::move((*message)["crash"]);
    ::close(fd);
    return report;
}

// A missing file gives an empty list. Refusal marks are among the lines, so the index of a
// violation fits this list directly.
std::vector<std::string> read_lines(const fs::path& folder) {
    std::vector<std::string> lines;
    std::istringstream in(read_text(folder / "lines.txt"));
    std::string text;
    while (std::getline(in, text)) lines.push_back(text);
    return lines;
}

std::optional<DeviceRunResult> read_result(const fs::path& folder) {
    // Parsed without exceptions, so a missing or half-written file gives no result instead of
    // throwing. Absent keys get defaults: a violation without a line reads as -1, which makes
    // read_run_end keep the lines uncut.
    Value value = Value::parse(read_text(folder / "result.json"), nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    DeviceRunResult result;
    result.events = value.value("events", 0L);
    result.refused = value.value("refused", 0L);
    if (value.contains("violation")) {
        const Value& v = value["violation"];
        Violation violation;
        violation.invariant = v.value("invariant", "");
        violation.message = v.value("message", "");
        for (const Value& line : v.value("expect", Value::array())) violation.expect_lines.push_back(line.get<std::string>());
        result.violation = std::move(violation);
        result.violation_line = v.value("line", -1L);
    }
    return result;
}

}  // namespace sim::monkey
