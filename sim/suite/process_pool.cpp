/*
 * Forks a child for each job while fewer than `parallel` are running, then blocks in waitpid until
 * one ends and hands its JobEnd to the caller's callback. The map of running pids ties a pid back
 * to its job's index and start time; the loop ends once no job is left to start and the map is
 * empty. A child never comes back into that loop: run_child points its streams at the job's files,
 * does the work and exits with its answer.
 */
#include "suite/process_pool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <thread>

#include "runner/interrupts.h"

namespace sim::suite {

namespace {

constexpr int s_max_default_jobs = 8;

using Clock = std::chrono::steady_clock;

// In the child: its streams, then the work. Never returns.
[[noreturn]] void run_child(const Job& job) noexcept {
    // The caller's folder is the caller's to remove; the child guards its own root.
    runner::interrupts::unguard_root();
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = ::open(job.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(job.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Checked before any stream is replaced, so the message still reaches the caller's standard
    // error.
    if (in < 0 || out < 0 || err < 0) {
        std::fprintf(stderr, "vantric-sim: cannot open the output files of a run: %s\n", std::strerror(errno));
        // _Exit skips the exit handlers and static destructors copied from the caller.
        std::_Exit(1);
    }
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::close(in);
    ::close(out);
    ::close(err);
    // An exception that escapes the work meets noexcept and terminates the child, so it cannot
    // unwind into the caller's loop.
    int status = job.work();
    std::cout.flush();
    std::cerr.flush();
    // Only the low 8 bits of the status reach the caller: 256 would arrive as 0.
    std::exit(status);
}

}  // namespace

int default_jobs() {
    // hardware_concurrency may answer 0 when it cannot tell; the clamp makes that 1. 4 cores give
    // 4, 32 give 8.
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, s_max_default_jobs);
}

std::string signal_words(int signal) {
    // Both calls answer null for a number they do not know, which leaves "killed by signal 99".
    const char* abbreviation = sigabbrev_np(signal);
    const char* description = sigdescr_np(signal);
    std::string name = abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
    return "killed by " + (description ? name + " (" + description + ")" : name);
}

void run_jobs(const std::vector<Job>& jobs, int parallel, const std::function<void(std::size_t, const JobEnd&)>& ended) {
    parallel = std::max(parallel, 1);
    std::map<pid_t, std::pair<std::size_t, Clock::time_point>> running;
    std::size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < parallel) {
            const std::size_t index = next++;
            // Whatever is buffered would otherwise be written by the child too.
            std::cout.flush();
            std::cerr.flush();
            std::fflush(nullptr);
            const Clock::time_point start = Clock::now();
            pid_t pid = ::fork();
            if (pid == 0) run_child(jobs[index]);
            if (pid < 0) {
                JobEnd end;
                end.start_error = std::string("cannot start a process: ") + std::strerror(errno);
                ended(index, end);
                continue;
            }
            running[pid] = {index, start};
        }
        // Every start failed and was already reported; waitpid would have no child to wait for.
        if (running.empty()) continue;
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            // No child left to wait for (someone else reaped them): each is lost.
            for (const auto& [lost, job] : running) {
                JobEnd end;
                end.start_error = std::string("lost the process: ") + std::strerror(errno);
                ended(job.first, end);
            }
            running.clear();
            continue;
        }
        auto found = running.find(pid);
        // waitpid(-1) also reaps children started elsewhere in this process; those are passed
        // over.
        if (found == running.end()) continue;
        JobEnd end;
        if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
        end.elapsed = Clock::now() - found->second.second;
        // Copied out first, since erasing the entry invalidates `found`.
        const std::size_t index = found->second.first;
        running.erase(found);
        ended(index, end);
    }
}

}  // namespace sim::suite
