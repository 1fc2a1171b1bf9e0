#pragma once

// The hooking platform's message hook.
//
//   MSHookMessageEx(cls, sel, replacement, &previous)
//
// From its return on, `sel` on `cls` runs `replacement` with the receiver, the
// selector and the arguments, and `previous` holds the implementation that was in
// place before; calling it with the same receiver, selector and arguments runs the
// previous behaviour. The method keeps its type encoding. A nil class or a selector
// the class does not answer does nothing and leaves `previous` untouched.
//
// When the class only inherits the method, the hook adds an override on the class,
// and `previous` calls the superclass's implementation as it is at the time of each
// call, so a later replacement on the superclass is followed.
//
// substrate::hook_message is the typed form: it deduces the replacement's encoding
// from its C++ type and stops the process when it differs from the method's.
// Thread rule: hooks are installed from load-time initialisers, before the hooked
// methods run on the main thread.

#include <atomic>
#include <cstddef>
#include <utility>

#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/runtime.h"

PLATFORM_API void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* result);

namespace substrate {
namespace detail {

struct HookContext {
    Class cls;
    SEL sel;
};

// Calls up the superclass chain for hooks of inherited methods. The platform makes
// such trampolines at run time; here each signature brings a pool of them.
struct TrampolinePool {
    const objc::TypeSig* signature;
    const IMP* functions;
    std::atomic<const HookContext*>* contexts;
    std::size_t count;
};

PLATFORM_API void register_trampoline_pool(const TrampolinePool* pool);

template <class R, class... Args>
struct SuperTrampolines {
    static constexpr std::size_t count = 32;
    static inline std::atomic<const HookContext*> contexts[count];

    template <std::size_t N>
    static R forward(id self, SEL, Args... args) {
        const HookContext* context = contexts[N].load(std::memory_order_acquire);
        return objc::detail::call<R, Args...>(context->cls->superclass, self, context->sel, std::forward<Args>(args)...);
    }

    template <std::size_t... N>
    static const IMP* table(std::index_sequence<N...>) {
        static const IMP functions[] = {reinterpret_cast<IMP>(&forward<N>)...};
        return functions;
    }

    static const TrampolinePool* pool() {
        static const TrampolinePool instance{objc::detail::signature_of<R, Args...>(),
                                             table(std::make_index_sequence<count>()), contexts, count};
        return &instance;
    }
};

}  // namespace detail

template <class R, class... Args>
void hook_message(Class cls, SEL sel, R (*replacement)(id, SEL, Args...), R (**previous)(id, SEL, Args...)) {
    if (!cls || !sel) return;
    Method method = class_getInstanceMethod(cls, sel);
    if (!method) return;
    objc::detail::check_encoding(cls, sel, method_getTypeEncoding(method), objc::method_encoding<R, Args...>());
    detail::register_trampoline_pool(detail::SuperTrampolines<R, Args...>::pool());
    MSHookMessageEx(cls, sel, reinterpret_cast<IMP>(replacement), reinterpret_cast<IMP*>(previous));
}

}  // namespace substrate
