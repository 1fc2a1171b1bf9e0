// Boot and demo times of the simulator, one fresh process per iteration (a device
// boots once per process), wall-clock time:
//   BM_BootForked         fork, make the device root, boot, overlay shown: the
//                         boot inside a process that has already started
//   BM_BootProcess        `vantric-sim --bench-boot`: process start (exec, dynamic
//                         loading of the platform) to the overlay shown
// Both time up to the child's "overlay shown" (a byte on a pipe) and leave out its
// exit and the removal of its device root.
//   BM_DemoProcess/0      `vantric-sim demo --no-screenshots`: boot to last line
//   BM_DemoProcess/1      the same with its eight screenshots (PNG encoding included)
// Goals: a boot under 20 ms, a whole demo under 1 s.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/boot_probe.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int output = -1;  // the read end of the child's standard output
};

// Starts the simulator with its standard output on a pipe.
Child spawn_sim(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{VANTRIC_SIM_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    Child child;
    int error = posix_spawn(&child.pid, VANTRIC_SIM_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        return {};
    }
    child.output = fds[0];
    return child;
}

// Waits for the first byte the child writes (false when it writes none).
bool first_byte(int fd) {
    char byte = 0;
    return read(fd, &byte, 1) == 1;
}

// Reads the rest of the output and reaps the child; its exit status.
int finish(Child& child) {
    char buffer[4096];
    while (read(child.output, buffer, sizeof buffer) > 0) {
    }
    close(child.output);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_BootForked(benchmark::State& state) {
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const auto start = Clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            auto problem = sim::runner::boot_until_overlay(VANTRIC_DEVICE_TEMPLATE);
            if (!problem && write(fds[1], "!", 1) != 1) _exit(2);
            _exit(problem ? 1 : 0);
        }
        close(fds[1]);
        const bool shown = first_byte(fds[0]);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!shown || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the boot did not show the overlay with both libraries");
            break;
        }
    }
}
BENCHMARK(BM_BootForked)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BootProcess(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        Child child = spawn_sim({"--bench-boot", "--template", VANTRIC_DEVICE_TEMPLATE});
        const bool shown = child.pid > 0 && first_byte(child.output);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (child.pid <= 0 || !shown || finish(child) != 0) {
            state.SkipWithError("vantric-sim --bench-boot failed");
            break;
        }
    }
}
BENCHMARK(BM_BootProcess)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DemoProcess(benchmark::State& state) {
    const bool screenshots = state.range(0) != 0;
    const fs::path out = fs::temp_directory_path() / ("vantric-sim-bench-" + std::to_string(::getpid()));
    std::vector<std::string> arguments{"demo", "--out", out.string(), "--template", VANTRIC_DEVICE_TEMPLATE};
    if (!screenshots) arguments.push_back("--no-screenshots");
    for (auto _ : state) {
        Child child = spawn_sim(arguments);
        if (child.pid <= 0 || finish(child) != 0) {
            state.SkipWithError("vantric-sim demo failed");
            break;
        }
    }
    fs::remove_all(out);
    state.SetLabel(screenshots ? "with 8 screenshots" : "without screenshots");
}
BENCHMARK(BM_DemoProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
