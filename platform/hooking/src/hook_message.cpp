#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/fatal.h"
#include "substrate/substrate.h"

namespace {

struct PoolEntry {
    const substrate::detail::TrampolinePool* pool;
    std::size_t used = 0;
};

struct PoolRegistry {
    std::mutex lock;
    std::unordered_map<const objc::TypeSig*, PoolEntry> by_signature;
};

PoolRegistry& registry() {
    static auto* instance = new PoolRegistry;
    return *instance;
}

// A trampoline that calls the superclass's implementation for (cls, sel).
IMP super_trampoline(Class cls, SEL sel, const char* types) {
    const objc::TypeSig* signature = objc::intern_signature(types);
    PoolRegistry& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.by_signature.find(signature);
    if (it == r.by_signature.end())
        platform::fatal("substrate", std::string("cannot hook inherited ") + class_getName(cls) + " " +
                                         sel_getName(sel) + " of type '" + types +
                                         "': hook it with substrate::hook_message so its signature is known");
    PoolEntry& entry = it->second;
    if (entry.used == entry.pool->count)
        platform::fatal("substrate", std::string("too many hooks of inherited methods of type '") + types + "'");
    std::size_t index = entry.used++;
    entry.pool->contexts[index].store(new substrate::detail::HookContext{cls, sel}, std::memory_order_release);
    return entry.pool->functions[index];
}

}  // namespace

namespace substrate::detail {
void register_trampoline_pool(const TrampolinePool* pool) {
    PoolRegistry& r = registry();
    std::lock_guard guard(r.lock);
    r.by_signature.try_emplace(pool->signature, PoolEntry{pool});
}
}  // namespace substrate::detail

void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* result) {
    if (!cls || !sel || !replacement) return;
    Method method = class_getInstanceMethod(cls, sel);
    if (!method) return;
    if (method_getClass(method) == cls) {
        // The slot is valid before the replacement can run.
        if (result) *result = method_getImplementation(method);
        IMP old = method_setImplementation(method, replacement);
        if (result) *result = old;
        return;
    }
    const char* types = method_getTypeEncoding(method);
    IMP previous = super_trampoline(cls, sel, types);
    if (result) *result = previous;
    class_addMethod(cls, sel, replacement, types);
}
