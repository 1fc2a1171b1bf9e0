/*
 * Runs a scenario as a series of forked device processes over one device root that this process
 * prepares and keeps. Each child sends its progress through a pipe; the parent reads it to the
 * end, reaps the child and decides whether to finish, to boot again after a `reboot`, or to handle
 * a crash. What must survive from one process to the next travels in m_resume, which the next
 * child receives in its options. Because the parent never runs the scenario itself, it can still
 * write the report after the child has died.
 */
#include "supervise/supervisor.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "json/json_writer.h"
#include "runner/crash_reporter.h"
#include "runner/device_channel.h"
#include "runner/interrupts.h"
#include "runner/output_paths.h"
#include "suite/process_pool.h"
#include "supervise/crash_report.h"
#include "verbs/scenario_runner.h"

namespace sim::supervise {
namespace {

namespace fs = std::filesystem;

// What a device process told before it ended.
struct Progress {
    // An index into the scenario's commands, counted from zero, not a line number in the file.
    std::optional<std::size_t> line;
    std::optional<json::Value> state;
    std::optional<json::Value> booted;
    std::optional<json::Value> crash;
    std::optional<runner::Resume> reboot;
    bool expectation_failed = false;
    // It said it ends; a process that ends without saying so crashed.
    bool ended = false;
};

// Folds the messages into the latest value of each kind, so `line` and `state` end up as the last
// ones sent before the process stopped.
Progress read_progress(int fd) {
    Progress progress;
    runner::device_channel::Reader reader(fd);
    while (auto message = reader.next()) {
        if (message->contains("line") && (*message)["line"].is_number_unsigned()) progress.line = (*message)["line"].get<std::size_t>();
        else if (message->contains("state")) progress.state = std::move((*message)["state"]);
        else if (message->contains("booted")) progress.booted = std::move((*message)["booted"]);
        else if (message->contains("crash")) progress.crash = std::move((*message)["crash"]);
        else if (message->contains("reboot")) progress.reboot = runner::resume_from((*message)["carry"]);
        else if (message->contains("expectationFailed")) progress.expectation_failed = true;
        else if (message->contains("end")) progress.ended = true;
    }
    return progress;
}

// The child's whole life, from fork to exit. Being noexcept, it turns an escaping exception into
// std::terminate instead of letting it unwind into the child's copy of the supervisor's stack.
[[noreturn]] void device_process(const scenario::Scenario& scenario, runner::RunOptions options, int channel,
                                 const AfterRun& after) noexcept {
    runner::interrupts::reset_in_device_process();
    runner::crash_reporter::install(channel);
    options.channel = channel;
    int status = 0;
    {
        // The inner block destroys the runner before the end is announced, so a process that dies
        // while tearing it down still counts as crashed.
        verbs::ScenarioRunner runner(scenario, std::move(options), std::cout, std::cerr);
        const bool ok = runner.run();
        status = ok ? 0 : 1;
        // The added step is for a run that truly finished; after a failed line or a request to
        // reboot it is left out.
        if (ok && after && !runner.reboot_asked()) status = after(runner);
    }
    std::cout.flush();
    std::cerr.flush();
    // Sent last, after the output is flushed: without this message the supervisor takes even an
    // exit with status 0 for a crash.
    runner::device_channel::send(channel, json::Value{{"end", status}});
    std::exit(status);
}

bool write_json(const fs::path& out_dir, const std::string& name, const json::Value& value, std::ostream& err) {
    runner::OutputPath out = runner::resolve_output(out_dir, name);
    if (!out.path) {
        err << "vantric-sim: " << name << ": " << out.error << "\n";
        return false;
    }
    std::error_code ec;
    fs::create_directories(out.path->parent_path(), ec);
    std::ofstream file(*out.path, std::ios::binary | std::ios::trunc);
    file << json::write(value) << "\n";
    // Closing first writes out what is still buffered, so the check below also catches a failure
    // such as a full disk.
    file.close();
    if (!file) err << "vantric-sim: cannot write " << out.shown.string() << "\n";
    return static_cast<bool>(file);
}

// How a process that left no report ended, in words.
std::string ending_words(int wait_status) {
    // Worded to follow "the home screen ", which crash_report puts in front.
    if (WIFSIGNALED(wait_status)) return "process was " + suite::signal_words(WTERMSIG(wait_status));
    return "process exited with status " + std::to_string(WEXITSTATUS(wait_status)) +
           " before the run ended (what stopped it may be on the error output)";
}

// Owns the loop over device processes and the state carried between them. It keeps references to
// the caller's scenario, streams and AfterRun, so it must not outlive the call that made it.
class Supervisor {
public:
    Supervisor(const scenario::Scenario& scenario, runner::RunOptions options, std::ostream& out, std::ostream& err,
               const AfterRun& after)
        : m_scenario(scenario), m_options(std::move(options)), m_out(out), m_err(err), m_after(after) {}

    int run() {
        // The holder session only prepares the root and keeps it alive for the whole loop.
        // Recording and the summary are turned off in its copy alone; the device processes still
        // get the caller's settings for them.
        runner::RunOptions holder_options = m_options;
        holder_options.record_dir.reset();
        holder_options.summary = false;
        runner::Session holder(m_scenario.file, holder_options, m_out, m_err);
        if (!holder.prepare()) return 1;
        m_root = &holder.root();
        // Each device process is pointed at the holder's root, so what one boot leaves there is
        // found by the next. The holder's options were copied before `keep` is cleared, so it
        // still follows the caller's choice.
        m_options.device_dir = m_root->path();
        m_options.keep = false;
        for (;;) {
            int wait_status = 0;
            std::optional<Progress> progress = run_device(wait_status);
            if (!progress) return 1;
            // Any one sign is enough: a crash report, death by a signal, or a missing end message.
            // The last catches code that calls exit in the middle of a run.
            const bool crashed = progress->crash || WIFSIGNALED(wait_status) || !progress->ended;
            if (crashed) {
                if (!after_crash(*progress, wait_status)) return crashed_exit_status;
                continue;
            }
            if (progress->reboot) {
                m_resume = progress->reboot;
                continue;
            }
            return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 1;
        }
    }

private:
    std::optional<Progress> run_device(int& wait_status) {
        int fds[2];
        // Close-on-exec keeps the pipe out of programs started later; a write end left open in one
        // of them would keep the reader from seeing the end.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            m_err << "vantric-sim: cannot make a channel to the device: " << std::strerror(errno) << "\n";
            return std::nullopt;
        }
        runner::RunOptions options = m_options;
        options.resume = m_resume;
        // A fork copies unwritten buffers, so text left in them would be printed by both
        // processes.
        m_out.flush();
        m_err.flush();
        std::fflush(nullptr);
        pid_t pid = -1;
        {
            // An interrupt before the device process is noted would leave it running
            // (and filling the root again) after the root is removed.
            runner::interrupts::Held held;
            pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                device_process(m_scenario, std::move(options), fds[1], m_after);
            }
            if (pid > 0) runner::interrupts::set_device_process(pid);
        }
        if (pid < 0) {
            m_err << "vantric-sim: cannot start the device process: " << std::strerror(errno) << "\n";
            ::close(fds[0]);
            ::close(fds[1]);
            return std::nullopt;
        }
        ::close(fds[1]);
        // Reading comes before waiting: a child blocked on a full pipe could not exit, and a
        // parent already in waitpid would never empty it. The parent's own write end has to be
        // closed by now, or the end of the pipe would never come.
        Progress progress = read_progress(fds[0]);
        ::close(fds[0]);
        // A signal can interrupt the wait; retrying makes sure the child is reaped and wait_status
        // is filled.
        while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
        }
        // Once reaped, the process id may be given to another process, so it is no longer noted as
        // the device's.
        runner::interrupts::set_device_process(0);
        return progress;
    }

    // Reports the crash; true when the scenario foresaw it and goes on.
    bool after_crash(const Progress& progress, int wait_status) {
        const auto& commands = m_scenario.commands;
        // A process that died before announcing a line is placed at the line it was to start from:
        // the resume point, or the first command on the first boot.
        const std::size_t at = progress.line.value_or(m_resume ? m_resume->from : 0);
        const scenario::Command* command = at < commands.size() ? &commands[at] : nullptr;
        json::Value report = crash_report(progress.crash, ending_words(wait_status), m_scenario.file, command);
        // A process that died without a report told its libraries at boot.
        if (!progress.crash && progress.booted) report["loadedLibraries"] = (*progress.booted)["loadedLibraries"];
        const bool loaded = libraries_were_loaded(report);
        // Starts from what the root already has pending, so the report stays true when no
        // libraries were loaded or when marking the root fails.
        bool safe_next = m_root->safe_mode_pending();
        if (loaded) {
            if (auto problem = m_root->set_safe_mode(true)) m_err << "vantric-sim: " << *problem << "\n";
            else safe_next = true;
        }
        report["safeModeNext"] = safe_next;

        m_err << crash_message(report);
        write_json(m_options.out_dir, "crash.json", report, m_err);
        // A crash before any state was sent writes no state file.
        if (progress.state) write_json(m_options.out_dir, "crash-state.json", *progress.state, m_err);
        if (m_options.record_dir)
            runner::RunRecorder(*m_options.record_dir, 0, true).failure(command ? command->line : 0, crash_headline(report));
        m_err << "  the crash report is in " << runner::resolve_output(m_options.out_dir, "crash.json").shown.string()
              << (safe_next ? "; the next boot of this device is in safe mode" : "") << "\n";
        m_err.flush();

        // Only the very next command can foresee the crash. If command 4 crashes and command 5 is
        // `expect crashed`, the run goes on from 5; a crash at the last command always stops it.
        if (!command || at + 1 >= commands.size() || !foresees_crash(commands[at + 1])) return false;
        m_resume = resume_after_crash(at, report, progress);
        return true;
    }

    runner::Resume resume_after_crash(std::size_t at, const json::Value& report, const Progress& progress) const {
        runner::Resume resume;
        resume.from = at + 1;
        // The report's clock is in seconds: 1.5 becomes 1500000000 ns. Without one, the clock the
        // dead process started from is used, if it was itself resumed.
        if (report["clock"].is_number()) resume.clock_ns = static_cast<std::uint64_t>(std::llround(report["clock"].get<double>() * 1e9));
        else if (m_resume) resume.clock_ns = m_resume->clock_ns;
        // Counts from the first command rather than from the resume point, so step numbers run on
        // across processes: with steps at commands 0 and 3 and a crash at 4, two are counted and
        // the text is that of command 3.
        for (std::size_t i = 0; i <= at; ++i)
            if (m_scenario.commands[i].verb == scenario::Verb::step) {
                ++resume.step;
                resume.step_text = m_scenario.commands[i].name;
                resume.step_open = true;
            }
        // A failure from an earlier process is carried along, so a crash that was foreseen cannot
        // hide it.
        resume.expectation_failed = progress.expectation_failed || (m_resume && m_resume->expectation_failed);
        resume.crash = report;
        resume.crash_state = progress.state ? *progress.state : json::Value::object();
        return resume;
    }

    const scenario::Scenario& m_scenario;
    runner::RunOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    const AfterRun& m_after;
    // Points into the holder session, a local of run(), so it is valid only while that loop is
    // going.
    const runner::DeviceRoot* m_root = nullptr;
    std::optional<runner::Resume> m_resume;
};

}  // namespace

int run(const scenario::Scenario& scenario, runner::RunOptions options, std::ostream& out, std::ostream& err,
        const AfterRun& after) {
    return Supervisor(scenario, std::move(options), out, err, after).run();
}

}  // namespace sim::supervise
