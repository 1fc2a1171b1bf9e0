// Zeroing weak references: a side table from object to the locations that refer
// to it weakly. Most objects never appear here; the count keeps disposal cheap.

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "class_data.h"
#include "weak_table.h"

namespace {

struct WeakTable {
    std::mutex lock;
    std::unordered_map<id, std::unordered_set<id*>> locations;
    std::atomic<std::size_t> objects{0};
};

WeakTable& table() {
    static auto* instance = new WeakTable;
    return *instance;
}

void unregister_locked(WeakTable& t, id* location) {
    id old = *location;
    if (!old) return;
    auto it = t.locations.find(old);
    if (it == t.locations.end()) return;
    it->second.erase(location);
    if (it->second.empty()) {
        t.locations.erase(it);
        t.objects.fetch_sub(1, std::memory_order_relaxed);
    }
}

}  // namespace

id objc_storeWeak(id* location, id object) {
    if (!location) return nullptr;
    WeakTable& t = table();
    std::lock_guard guard(t.lock);
    unregister_locked(t, location);
    *location = object;
    if (object && object->retain_count.load(std::memory_order_relaxed) > 0) {
        auto [it, inserted] = t.locations.try_emplace(object);
        if (inserted) t.objects.fetch_add(1, std::memory_order_relaxed);
        it->second.insert(location);
    } else {
        *location = nullptr;
    }
    return *location;
}

id objc_loadWeak(id* location) {
    if (!location) return nullptr;
    WeakTable& t = table();
    std::lock_guard guard(t.lock);
    return *location;
}

void objc_destroyWeak(id* location) {
    if (!location) return;
    WeakTable& t = table();
    std::lock_guard guard(t.lock);
    unregister_locked(t, location);
    *location = nullptr;
}

namespace objc::detail {

void clear_weak_references(id object) {
    WeakTable& t = table();
    if (t.objects.load(std::memory_order_relaxed) == 0) return;
    std::lock_guard guard(t.lock);
    auto it = t.locations.find(object);
    if (it == t.locations.end()) return;
    for (id* location : it->second) *location = nullptr;
    t.locations.erase(it);
    t.objects.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace objc::detail
