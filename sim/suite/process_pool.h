#pragma once

// Runs jobs in child processes, a few at a time: a device boots once per process,
// so every run of a scenario on a system gets a process of its own. Each job is
// forked from the caller (after the scenario is read, before anything boots), runs
// its work there with standard input from /dev/null and standard output and error
// into files of its own, and exits with the work's answer. The caller hears of
// each job as it ends, in the order they end.
//
// Thread rule: call from the process's only thread (it forks); the work runs in the
// child, `ended` in the caller.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sim::suite {

struct Job {
    // Runs in the child; its answer is the child's exit status.
    std::function<int()> work;
    // Where the child's standard output and error go (made or replaced).
    std::filesystem::path out_file;
    std::filesystem::path err_file;
};

struct JobEnd {
    // The exit status, or -1 when the child did not exit by itself.
    int exit_status = -1;
    // The signal that ended it, 0 for none.
    int signal = 0;
    // When the child could not be started, why (the job did not run).
    std::string start_error;
    std::chrono::duration<double> elapsed{};
};

// The default number of jobs at once: the machine's cores, at most 8 (each device
// is a process with its own memory; a machine is shared).
int default_jobs();

// Runs every job, at most `parallel` at once (at least 1), and calls `ended` with
// the job's index as each one ends. Returns once all have ended.
void run_jobs(const std::vector<Job>& jobs, int parallel, const std::function<void(std::size_t, const JobEnd&)>& ended);

// "killed by SIGSEGV (Segmentation fault)" for a signal.
std::string signal_words(int signal);

}  // namespace sim::suite
