// Per-class method caches: open addressing keyed by selector address, read by every
// send without a lock (objc::detail::lookup); filled and emptied under the runtime
// lock. A flush visits only the classes filled since the previous flush, so its
// cost follows the classes in use rather than every class ever registered.
//
// Why a reader is safe however long it is preempted inside a lookup:
//  - It never reads freed memory. Cache tables are never freed. A class owns one
//    table at a time (ClassData::cache_table). A flush only unpublishes it: the
//    class's cache pointer goes back to the shared empty table, which is never
//    written. The next fill for that class clears the same table and publishes it
//    again. A table that gets too full is replaced by one of twice the size and is
//    never written again; it is kept (abandoned_tables_locked), not freed. Each
//    growth doubles, so what a class has abandoned is smaller than the table it
//    holds: the memory kept stays below twice that of the live tables. Method
//    records, which slots point at, live for the process.
//  - It never reads a torn entry. A slot is one pointer, to a method record whose
//    name and encoding never change and whose implementation is itself atomic. A
//    fill stores the pointer with release after the record is complete.
//  - What it finds is a method of the class it asked (tables are per class), with
//    the encoding it checked. A reader that got the table before a flush may still
//    find a method the flush made stale, as a send that starts before a method
//    change may run the old implementation: a send takes effect at its load of the
//    cache pointer. Meanwhile a clear may empty slots under it (its probe then ends
//    early and it takes the slow path) or a fill may add one; a probe visits each
//    slot at most once, so it ends whatever the writers do.

#include <cstdlib>
#include <new>

#include "class_data.h"

namespace objc::detail {

namespace {

constexpr std::size_t first_capacity = 8;

MethodCache* allocate_cache(std::size_t capacity) {
    std::size_t bytes = sizeof(MethodCache) + (capacity - 1) * sizeof(MethodCache::entries[0]);
    void* memory = std::calloc(1, bytes);
    if (!memory) platform::fatal("objc", "out of memory for a method cache");
    auto* cache = static_cast<MethodCache*>(memory);
    cache->mask = capacity - 1;
    return cache;
}

// Tables replaced by larger ones: never written again and never freed (see above);
// reachable from here so that a leak checker does not count them.
std::vector<MethodCache*>& abandoned_tables_locked() {
    static auto* tables = new std::vector<MethodCache*>;
    return *tables;
}

// Classes whose published cache is their own table; each appears once.
std::vector<Class>& filled_classes_locked() {
    static auto* classes = new std::vector<Class>;
    return *classes;
}

// Whether the table has the selector already: two threads that missed it at the
// same time both come to fill it, one after the other. No writer runs meanwhile.
bool holds(const MethodCache* cache, SEL sel) {
    for (std::size_t i = cache_index(sel, cache->mask);; i = (i + 1) & cache->mask) {
        const objc_method* method = cache->entries[i].load(std::memory_order_relaxed);
        if (!method) return false;
        if (method->name == sel) return true;
    }
}

// Into the first free slot of the selector's probe; the table has one.
void insert(MethodCache* cache, const objc_method* method) {
    std::size_t i = cache_index(method->name, cache->mask);
    while (cache->entries[i].load(std::memory_order_relaxed)) i = (i + 1) & cache->mask;
    cache->entries[i].store(method, std::memory_order_release);
}

// Keeps the table at most three-quarters full, so probes stay short and end.
bool has_room(const MethodCache* cache, std::size_t used) { return (used + 1) * 4 <= (cache->mask + 1) * 3; }

// Moves the class to a table twice the size of its full one and abandons the old.
MethodCache* grow_locked(ClassData& d) {
    MethodCache* old = d.cache_table;
    MethodCache* next = allocate_cache((old->mask + 1) * 2);
    for (std::size_t i = 0; i <= old->mask; ++i)
        if (const objc_method* method = old->entries[i].load(std::memory_order_relaxed)) insert(next, method);
    abandoned_tables_locked().push_back(old);
    d.cache_table = next;
    return next;
}

// The class's table, empty and ready to publish again after a flush.
MethodCache* reclaim_locked(ClassData& d) {
    if (!d.cache_table) {
        d.cache_table = allocate_cache(first_capacity);
    } else {
        for (std::size_t i = 0; i <= d.cache_table->mask; ++i)
            d.cache_table->entries[i].store(nullptr, std::memory_order_relaxed);
    }
    d.cache_used = 0;
    return d.cache_table;
}

}  // namespace

const MethodCache* empty_cache() {
    static MethodCache* empty = allocate_cache(1);
    return empty;
}

void cache_fill_locked(Class cls, const objc_method* method) {
    ClassData& d = *cls->data;
    const bool published = cls->cache.load(std::memory_order_relaxed) != empty_cache();
    if (published && holds(d.cache_table, method->name)) return;
    MethodCache* table = published ? d.cache_table : reclaim_locked(d);
    if (!has_room(table, d.cache_used)) table = grow_locked(d);
    insert(table, method);
    ++d.cache_used;
    if (cls->cache.load(std::memory_order_relaxed) != table) cls->cache.store(table, std::memory_order_release);
    if (!published) filled_classes_locked().push_back(cls);
}

void flush_all_caches_locked() {
    std::vector<Class>& filled = filled_classes_locked();
    for (Class cls : filled) cls->cache.store(empty_cache(), std::memory_order_release);
    filled.clear();
}

}  // namespace objc::detail
