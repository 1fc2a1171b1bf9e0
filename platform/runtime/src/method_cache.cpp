// Per-class method caches: open addressing keyed by selector address, read without
// a lock. Fills and flushes happen under the runtime lock and publish a new table;
// a replaced table is retired rather than freed at once, because another thread
// may be probing it. Retired tables are freed in batches once enough of them have
// piled up: a probe lasts nanoseconds, a batch takes thousands of flushes.
// A flush visits only the classes filled since the previous flush, so its cost
// follows the classes in use rather than every class ever registered.

#include <cstdlib>
#include <new>

#include "class_data.h"

namespace objc::detail {

namespace {

MethodCache* allocate_cache(std::size_t capacity) {
    std::size_t bytes = sizeof(MethodCache) + (capacity - 1) * sizeof(CacheEntry);
    void* memory = std::calloc(1, bytes);
    if (!memory) platform::fatal("objc", "out of memory for a method cache");
    auto* cache = static_cast<MethodCache*>(memory);
    cache->mask = capacity - 1;
    return cache;
}

struct Retired {
    std::vector<const MethodCache*> caches;
    std::size_t bytes = 0;
};

Retired& retired_locked() {
    static auto* retired = new Retired;
    return *retired;
}

void retire_locked(const MethodCache* cache) {
    if (cache == empty_cache()) return;
    Retired& r = retired_locked();
    r.caches.push_back(cache);
    r.bytes += sizeof(MethodCache) + cache->mask * sizeof(CacheEntry);
    if (r.bytes > (std::size_t(8) << 20)) {
        for (const MethodCache* old : r.caches) std::free(const_cast<MethodCache*>(old));
        r.caches.clear();
        r.bytes = 0;
    }
}

// Classes whose cache is not the empty one; each appears once.
std::vector<Class>& filled_classes_locked() {
    static auto* classes = new std::vector<Class>;
    return *classes;
}

void insert(MethodCache* cache, SEL sel, IMP imp, const TypeSig* sig) {
    std::size_t i = cache_index(sel, cache->mask);
    while (cache->entries[i].sel.load(std::memory_order_relaxed)) i = (i + 1) & cache->mask;
    cache->entries[i].imp = imp;
    cache->entries[i].sig = sig;
    cache->entries[i].sel.store(sel, std::memory_order_release);
}

std::size_t occupancy(const MethodCache* cache) {
    std::size_t used = 0;
    for (std::size_t i = 0; i <= cache->mask; ++i)
        if (cache->entries[i].sel.load(std::memory_order_relaxed)) ++used;
    return used;
}

}  // namespace

const MethodCache* empty_cache() {
    static MethodCache* empty = allocate_cache(1);
    return empty;
}

void cache_fill_locked(Class cls, SEL sel, IMP imp, const TypeSig* sig) {
    const MethodCache* current = cls->cache.load(std::memory_order_relaxed);
    std::size_t used = current == empty_cache() ? 0 : occupancy(current);
    std::size_t capacity = current == empty_cache() ? 8 : current->mask + 1;
    // Keep the table at most three-quarters full so probes stay short and end.
    while ((used + 1) * 4 > capacity * 3) capacity *= 2;
    MethodCache* next = allocate_cache(capacity);
    if (current != empty_cache())
        for (std::size_t i = 0; i <= current->mask; ++i) {
            const CacheEntry& e = current->entries[i];
            if (SEL s = e.sel.load(std::memory_order_relaxed); s && s != sel) insert(next, s, e.imp, e.sig);
        }
    insert(next, sel, imp, sig);
    cls->cache.store(next, std::memory_order_release);
    if (current == empty_cache())
        filled_classes_locked().push_back(cls);
    else
        retire_locked(current);
}

void flush_all_caches_locked() {
    std::vector<Class>& filled = filled_classes_locked();
    for (Class cls : filled) {
        const MethodCache* current = cls->cache.load(std::memory_order_relaxed);
        cls->cache.store(empty_cache(), std::memory_order_release);
        retire_locked(current);
    }
    filled.clear();
}

}  // namespace objc::detail
