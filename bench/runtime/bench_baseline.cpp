// A floor for the cached send: a plain per-class open-addressed cache with no
// signature check and no atomics, probed the same way the runtime probes. It shows
// what the runtime's own checks and indirections cost on top.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using PlainImp = long (*)(void*, const void*);

struct PlainEntry {
    const void* sel;
    PlainImp imp;
};

struct PlainClass {
    std::size_t mask;
    std::vector<PlainEntry> entries;
};

struct PlainObject {
    PlainClass* isa;
};

long plain_value(void*, const void*) { return 1; }

inline PlainImp plain_lookup(const PlainClass* cls, const void* sel) {
    std::size_t i = (reinterpret_cast<std::uintptr_t>(sel) >> 4) & cls->mask;
    for (;;) {
        const PlainEntry& e = cls->entries[i];
        if (e.sel == sel) return e.imp;
        if (!e.sel) return nullptr;
        i = (i + 1) & cls->mask;
    }
}

void baseline_plain_cache_send(benchmark::State& state) {
    static const char selector_storage[16] = "value";
    const void* sel = selector_storage;
    // On the heap, as the runtime's classes and objects are: stack neighbours of the
    // call's own frame make the figure jump between runs.
    static auto* cls = new PlainClass{7, std::vector<PlainEntry>(8)};
    cls->entries[(reinterpret_cast<std::uintptr_t>(sel) >> 4) & cls->mask] = {sel, &plain_value};
    static auto* object = new PlainObject{cls};
    PlainObject* receiver = object;
    for (auto _ : state) {
        benchmark::DoNotOptimize(receiver);
        benchmark::DoNotOptimize(sel);
        benchmark::DoNotOptimize(plain_lookup(receiver->isa, sel)(receiver, sel));
    }
}
BENCHMARK(baseline_plain_cache_send);

}  // namespace
