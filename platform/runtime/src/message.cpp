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

IMP lookup_slow(Class cls, SEL sel, const TypeSig* sig) {
    if (!cls->data->registered) platform::fatal("objc", describe(cls, sel) + " sent before the class was registered");
    ensure_initialized(cls);
    std::lock_guard guard(runtime_lock());
    objc_method* method = find_method_locked(cls, sel);
    if (!method)
        platform::fatal("objc", describe(cls, sel) + ": unrecognized selector sent to " +
                                    (cls->data->is_meta ? "class" : "instance"));
    if (method->sig != sig)
        platform::fatal("objc", "wrong signature for " + describe(cls, sel) + ": the method is '" +
                                    signature_text(method->sig) + "' but it was sent as '" + signature_text(sig) + "'");
    cache_fill_locked(cls, method);
    return method->imp.load(std::memory_order_acquire);
}

}  // namespace objc::detail
