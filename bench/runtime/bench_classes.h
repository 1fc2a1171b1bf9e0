#pragma once

// The classes every runtime benchmark works on, made once per process before the
// first benchmark runs, so each benchmark sees the same class population whatever
// order they run in. Thread rule: built and used from the benchmark thread only.

#include <cstddef>
#include <vector>

#include "objc/objc.h"

namespace bench {

// How many subclasses hang below the hooked class; each has been messaged before a
// hook, so the cache flush that follows has real work to do.
inline constexpr std::size_t hook_subclass_count = 200;

struct BenchClasses {
    Class target = nullptr;     // "value" on instances, "classValue" on the class
    id target_instance = nullptr;
    Class unrelated = nullptr;  // "poke", whose implementation is swapped to flush caches
    Method unrelated_poke = nullptr;
    Class hook_base = nullptr;  // "value", inherited by every hook subclass
    std::vector<id> hook_subclass_instances;
};

// Builds the classes on the first call; afterwards answers the same ones.
const BenchClasses& bench_classes();

// Two implementations of "poke" (q@:) to alternate between.
long poke_a(id self, SEL cmd);
long poke_b(id self, SEL cmd);

}  // namespace bench
