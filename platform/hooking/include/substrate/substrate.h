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

#include <type_traits>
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

// Calls up the superclass chain for hooks of inherited methods. As on the platform,
// each such hook gets a few instructions made at run time (trampoline_code.cpp): they
// put the hook's context where the selector travels and jump to the forwarding
// function of the method's signature, which takes the class and the selector from
// it. Their number has no limit.
struct TrampolineKind {
    const objc::TypeSig* signature;
    // R (*)(id, const HookContext*, Args...)
    IMP forward;
    // The result travels through a hidden first argument (a large structure), which
    // moves the selector one place on.
    bool indirect_result;
};

PLATFORM_API void register_trampoline_kind(const TrampolineKind* kind);

// Whether the platform's calling convention returns an R through memory that the
// caller passes as a hidden argument ahead of the others (x86-64 System V: a
// structure larger than 16 bytes or not trivially copyable). On AArch64 that
// argument has a register of its own, so the others stay where they are.
template <class R>
constexpr bool result_is_indirect() {
#if defined(__x86_64__)
    if constexpr (std::is_void_v<R>)
        return false;
    else
        return std::is_class_v<R> && (sizeof(R) > 16 || !std::is_trivially_copyable_v<R>);
#else
    return false;
#endif
}

template <class R, class... Args>
struct SuperTrampoline {
    static R forward(id self, const HookContext* context, Args... args) {
        return objc::detail::call<R, Args...>(context->cls->superclass, self, context->sel, std::forward<Args>(args)...);
    }

    static const TrampolineKind* kind() {
        static const TrampolineKind instance{objc::detail::signature_of<R, Args...>(), reinterpret_cast<IMP>(&forward),
                                             result_is_indirect<R>()};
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
    detail::register_trampoline_kind(detail::SuperTrampoline<R, Args...>::kind());
    MSHookMessageEx(cls, sel, reinterpret_cast<IMP>(replacement), reinterpret_cast<IMP*>(previous));
}

}  // namespace substrate
