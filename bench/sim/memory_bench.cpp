// Resident memory of a device that runs on, as a live device may for hours:
// 10^4 cycles of opening a floating window as a person does (the switcher, a long
// press on the app's card) and closing it (a tap on its close button), after a
// warm-up of 10^3. Reports the growth of resident memory over the 10^4 cycles
// (growth_KiB) beside where it started and ended.
// Goal: flat within 64 KiB after the warm-up.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "verbs/command_runner.h"
#include "verbs/scenario_parser.h"

namespace {

constexpr int warm_up_cycles = 1'000;
constexpr int measured_cycles = 10'000;
constexpr int setup_lines = 3;

constexpr const char* scenario_text = R"(os 15.0
app com.example.notes Notes running
boot
switcher
longpress-card com.example.notes
wait 0.3
button 0 close
wait 0.1
)";

// Resident memory in KiB, from the kernel's page count.
double resident_kib() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_OpenCloseResidentGrowth(benchmark::State& state) {
    auto parsed = sim::verbs::parse_scenario(scenario_text, "memory.scenario", ".");
    if (!parsed.scenario) {
        state.SkipWithError(parsed.error.c_str());
        return;
    }
    const auto& commands = parsed.scenario->commands;
    sim::runner::RunOptions options;
    options.template_dir = VANTRIC_DEVICE_TEMPLATE;
    std::ostringstream out;
    sim::verbs::CommandRunner runner("memory.scenario", options, out, std::cerr);
    if (!runner.prepare()) {
        state.SkipWithError("no device root");
        return;
    }
    for (int i = 0; i < setup_lines; ++i)
        if (!runner.execute(commands[std::size_t(i)])) {
            state.SkipWithError("the device did not boot");
            return;
        }
    auto cycles = [&](int count) {
        for (int n = 0; n < count; ++n)
            for (std::size_t i = setup_lines; i < commands.size(); ++i)
                if (!runner.execute(commands[i])) return false;
        return true;
    };
    for (auto _ : state) {
        // The reading itself warms up too (its stream buffer).
        resident_kib();
        if (!cycles(warm_up_cycles)) {
            state.SkipWithError("a cycle failed");
            return;
        }
        const double before = resident_kib();
        if (!cycles(measured_cycles)) {
            state.SkipWithError("a cycle failed");
            return;
        }
        const double after = resident_kib();
        state.counters["start_KiB"] = before;
        state.counters["end_KiB"] = after;
        state.counters["growth_KiB"] = after - before;
    }
    state.SetLabel("10^4 open/close cycles after 10^3; goal: growth within 64 KiB");
}
BENCHMARK(BM_OpenCloseResidentGrowth)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
