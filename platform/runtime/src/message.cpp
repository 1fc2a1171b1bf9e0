// The slow path of a send: class initialisation, the method search, the encoding
// check and the cache fill.

#include <string>

#include "class_data.h"

namespace objc::detail {

namespace {

// Recursive on purpose: +initialize runs under it, and the class it initialises (or
// a superclass, initialised first) may be messaged from inside.
std::recursive_mutex& initialize_lock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

std::string describe(Class cls, SEL sel) {
    bool meta = cls->data->is_meta;
    return std::string(meta ? "+[" : "-[") + cls->data->name + " " + sel_getName(sel) + "]";
}

}  // namespace

void ensure_initialized(Class cls) {
    Class target = cls->data->non_meta;
    if (!target || target->data->initialize_state.load(std::memory_order_acquire) == InitializeState::done) return;
    // Other threads wait here until the class is ready; the initialising thread
    // itself may message the class while +initialize runs.
    std::lock_guard guard(initialize_lock());
    if (target->data->initialize_state.load(std::memory_order_acquire) != InitializeState::not_started) return;
    if (target->superclass) ensure_initialized(target->superclass);
    target->data->initialize_state.store(InitializeState::running, std::memory_order_release);
    // Sent through ordinary dispatch: a class without its own +initialize runs its
    // superclass's again, as on the platform.
    static const SEL initialize = sel_registerName("initialize");
    if (class_getInstanceMethod(target->isa, initialize)) objc::send(target, initialize);
    target->data->initialize_state.store(InitializeState::done, std::memory_order_release);
}

bool resolve_method(Class cls, SEL sel) {
    static const SEL resolve_instance = sel_registerName("resolveInstanceMethod:");
    static const SEL resolve_class = sel_registerName("resolveClassMethod:");
    Class target = cls->data->non_meta;
    if (!target) return false;
    const SEL resolver = cls->data->is_meta ? resolve_class : resolve_instance;
    // Asked only of classes that answer it, so that it can never ask for itself.
    if (sel == resolver || !class_getInstanceMethod(target->isa, resolver)) return false;
    if (!objc::send_as<BOOL(SEL)>(reinterpret_cast<id>(target), resolver, sel)) return false;
    return class_getInstanceMethod(cls, sel) != nullptr;
}

void unrecognized_selector(Class cls, SEL sel) {
    platform::fatal("objc", describe(cls, sel) + ": unrecognized selector sent to " +
                                (cls->data->is_meta ? "class" : "instance"));
}

IMP lookup_slow(Class cls, SEL sel, const TypeSig* sig) {
    if (!cls->data->registered) platform::fatal("objc", describe(cls, sel) + " sent before the class was registered");
    ensure_initialized(cls);
    objc_method* method = nullptr;
    {
        std::lock_guard guard(runtime_lock());
        method = find_method_locked(cls, sel);
    }
    // The resolver runs without the lock: it adds methods and may send messages.
    if (!method && resolve_method(cls, sel)) {
        std::lock_guard guard(runtime_lock());
        method = find_method_locked(cls, sel);
    }
    if (!method) unrecognized_selector(cls, sel);
    if (method->sig != sig)
        platform::fatal("objc", "wrong signature for " + describe(cls, sel) + ": the method is '" +
                                    signature_text(method->sig) + "' but it was sent as '" + signature_text(sig) + "'");
    std::lock_guard guard(runtime_lock());
    cache_fill_locked(cls, method);
    return method->imp.load(std::memory_order_acquire);
}

}  // namespace objc::detail
