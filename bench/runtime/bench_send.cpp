// Message sends: the cached fast path, class methods, nil receivers and the first
// send after every cache was emptied. Names match the figures compare.sh reads.

#include <benchmark/benchmark.h>

#include "bench_classes.h"
#include "objc/message.h"
#include "objc/runtime.h"

using namespace objc::literals;

namespace {

void send_cached_instance(benchmark::State& state) {
    id receiver = bench::bench_classes().target_instance;
    objc::send<long>(receiver, "value"_sel);  // warm the cache
    for (auto _ : state) {
        benchmark::DoNotOptimize(receiver);
        benchmark::DoNotOptimize(objc::send<long>(receiver, "value"_sel));
    }
}
BENCHMARK(send_cached_instance);

void send_class_method(benchmark::State& state) {
    id receiver = bench::bench_classes().target;
    objc::send<long>(receiver, "classValue"_sel);
    for (auto _ : state) {
        benchmark::DoNotOptimize(receiver);
        benchmark::DoNotOptimize(objc::send<long>(receiver, "classValue"_sel));
    }
}
BENCHMARK(send_class_method);

void send_nil(benchmark::State& state) {
    bench::bench_classes();
    id receiver = nil;
    for (auto _ : state) {
        benchmark::DoNotOptimize(receiver);
        benchmark::DoNotOptimize(objc::send<long>(receiver, "value"_sel));
    }
}
BENCHMARK(send_nil);

// Each iteration swaps an implementation on a class the receiver has nothing to do
// with, which empties every cache, then sends: the figure is the invalidation plus
// one slow-path lookup and cache fill.
void send_after_invalidation(benchmark::State& state) {
    const bench::BenchClasses& classes = bench::bench_classes();
    id receiver = classes.target_instance;
    bool flip = false;
    for (auto _ : state) {
        method_setImplementation(classes.unrelated_poke, reinterpret_cast<IMP>(flip ? &bench::poke_a : &bench::poke_b));
        flip = !flip;
        benchmark::DoNotOptimize(receiver);
        benchmark::DoNotOptimize(objc::send<long>(receiver, "value"_sel));
    }
}
BENCHMARK(send_after_invalidation);

}  // namespace
