// Class lookup by name, adding methods and hooking: the operations that change or
// search the class table rather than send through it.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_classes.h"
#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/runtime.h"
#include "substrate/substrate.h"

using namespace objc::literals;

namespace {

void bench_objc_getClass(benchmark::State& state) {
    bench::bench_classes();
    const char* name = "BenchTarget";
    for (auto _ : state) {
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(objc_getClass(name));
    }
}
BENCHMARK(bench_objc_getClass)->Name("objc_getClass");

long added_method(id, SEL) { return 4; }

// Adds each selector of a fixed pool to a fresh class; a new class is made (with the
// clock paused) once per pool, so the pause is amortised over the pool. The
// iteration count is fixed so every run makes the same number of classes.
constexpr std::size_t added_selectors_per_class = 1000;
constexpr benchmark::IterationCount add_method_iterations = 100000;

void bench_class_addMethod(benchmark::State& state) {
    bench::bench_classes();
    static std::vector<SEL> selectors = [] {
        std::vector<SEL> pool;
        for (std::size_t i = 0; i < added_selectors_per_class; ++i)
            pool.push_back(sel_registerName(("benchAdded" + std::to_string(i)).c_str()));
        return pool;
    }();
    static int batch = 0;
    Class cls = nullptr;
    std::size_t next = selectors.size();
    IMP imp = reinterpret_cast<IMP>(&added_method);
    for (auto _ : state) {
        if (next == selectors.size()) {
            state.PauseTiming();
            std::string name = "BenchAdded" + std::to_string(batch++);
            cls = objc_allocateClassPair(objc_getClass("NSObject"), name.c_str(), 0);
            objc_registerClassPair(cls);
            next = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(class_addMethod(cls, selectors[next++], imp, "q@:"));
    }
}
BENCHMARK(bench_class_addMethod)->Name("class_addMethod")->Iterations(add_method_iterations);

long hook_a(id, SEL) { return 5; }
long hook_b(id, SEL) { return 6; }

void message_all(const std::vector<id>& receivers) {
    for (id receiver : receivers) benchmark::DoNotOptimize(objc::send<long>(receiver, "value"_sel));
}

// Hooks a method that 200 warm subclasses inherit. The subclasses are messaged again
// with the clock paused, so the figure is the hook and the flush it causes.
void hook_many_subclasses(benchmark::State& state) {
    const bench::BenchClasses& classes = bench::bench_classes();
    long (*previous)(id, SEL) = nullptr;
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        message_all(classes.hook_subclass_instances);
        state.ResumeTiming();
        substrate::hook_message(classes.hook_base, "value"_sel, flip ? &hook_a : &hook_b, &previous);
        flip = !flip;
    }
    benchmark::DoNotOptimize(previous);
}
BENCHMARK(hook_many_subclasses);

// The same hook followed by one send to each subclass: what the hook costs once the
// caches it emptied are warm again.
void hook_many_subclasses_resend(benchmark::State& state) {
    const bench::BenchClasses& classes = bench::bench_classes();
    long (*previous)(id, SEL) = nullptr;
    bool flip = false;
    message_all(classes.hook_subclass_instances);
    for (auto _ : state) {
        substrate::hook_message(classes.hook_base, "value"_sel, flip ? &hook_a : &hook_b, &previous);
        flip = !flip;
        message_all(classes.hook_subclass_instances);
    }
    benchmark::DoNotOptimize(previous);
}
BENCHMARK(hook_many_subclasses_resend);

}  // namespace
