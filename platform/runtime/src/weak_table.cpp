// Zeroing weak references: a side table from object to the locations that refer
// to it weakly. Most objects never appear here; a bit in each object's reference
// count says whether it ever did, so disposing the others costs no lookup.

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "class_data.h"
#include "weak_table.h"

namespace {

struct WeakTable {
    std::mutex lock;
    std::unordered_map<id, std::unordered_set<id*>> locations;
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
    if (it->second.empty()) t.locations.erase(it);
}

}  // namespace

id objc_storeWeak(id* location, id object) {
    if (!location) return nullptr;
    WeakTable& t = table();
    std::lock_guard guard(t.lock);
    unregister_locked(t, location);
    *location = nullptr;
    // The bit goes on before the object's count is looked at: a last release either
    // comes after it (and its disposal looks here, waiting for this lock) or has
    // already left no strong reference, and the object is not stored.
    if (object && (object->retain_count.fetch_or(objc::weakly_referenced, std::memory_order_acq_rel) &
                   objc::strong_count_mask) > 0) {
        t.locations[object].insert(location);
        *location = object;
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
    if (!(object->retain_count.load(std::memory_order_acquire) & objc::weakly_referenced)) return;
    WeakTable& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.locations.find(object);
    if (it == t.locations.end()) return;
    for (id* location : it->second) *location = nullptr;
    t.locations.erase(it);
}

}  // namespace objc::detail
