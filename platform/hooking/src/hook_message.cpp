/*
 * Installs a replacement for a method and hands back a way to call what it replaced. A method the
 * class defines itself has its implementation swapped. An inherited one gets an override on the
 * class, and a trampoline made at run time stands for the previous implementation. That trampoline
 * needs a forwarding function for the method's signature, registered beforehand, as the typed hook
 * does; a mutex guards the registry of these.
 */
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fatal.h"
#include "substrate/substrate.h"
#include "trampoline_code.h"

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<const objc::TypeSig*, const substrate::detail::TrampolineKind*> by_signature;
    // Every hook's context, for the process: the trampolines' code points at them.
    std::vector<std::unique_ptr<substrate::detail::HookContext>> contexts;
};

Registry& registry() {
    // Left allocated at exit, so trampolines called during static destruction still find their
    // contexts.
    static auto* instance = new Registry;
    return *instance;
}

// A trampoline that calls the superclass's implementation for (cls, sel).
IMP super_trampoline(Class cls, SEL sel, const char* types) {
    const objc::TypeSig* signature = objc::intern_signature(types);
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.by_signature.find(signature);
    if (it == r.by_signature.end())
        platform::fatal("substrate", std::string("cannot hook inherited ") + class_getName(cls) + " " +
                                         sel_getName(sel) + " of type '" + types +
                                         "': hook it with substrate::hook_message so its signature is known");
    const substrate::detail::TrampolineKind* kind = it->second;
    // Each context is its own allocation because the trampoline embeds its address, which must not
    // move when the vector grows.
    r.contexts.push_back(std::make_unique<substrate::detail::HookContext>(substrate::detail::HookContext{cls, sel}));
    return substrate::detail::make_trampoline_code(kind->forward, r.contexts.back().get(), kind->indirect_result);
}

}  // namespace

namespace substrate::detail {
void register_trampoline_kind(const TrampolineKind* kind) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // The first kind registered for a signature stays; repeats change nothing.
    r.by_signature.try_emplace(kind->signature, kind);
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
    // Made and stored before the override is added, so the replacement finds its previous
    // implementation from the first call.
    IMP previous = super_trampoline(cls, sel, types);
    if (result) *result = previous;
    class_addMethod(cls, sel, replacement, types);
}
