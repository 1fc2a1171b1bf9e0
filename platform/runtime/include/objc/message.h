#pragma once

// Message sending: every operation is a message, looked up by selector at run time
// through the receiver's class and its superclasses.
//
//   send<CGRect>(view, "frame"_sel)                      result type named, arguments deduced
//   send_as<void(NSUInteger)>(view, "setAutoresizingMask:"_sel, 9)   parameter types named
//   send_super<id>(MyClass, self, "init"_sel)            starts the lookup above MyClass
//
// A send is checked: the method's type encoding must equal the one the call site's
// C++ types make, or the process stops with a message naming the class, the
// selector and both encodings. A message to nil does nothing and answers zero,
// NO, nil or a zeroed structure. A selector no class in the chain answers stops
// the process (the platform raises there).
//
// Each class keeps a method cache (selector -> implementation and encoding); adding
// or replacing any method anywhere empties every cache. Lookups take no lock on a
// cache hit.

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "objc/encoding.h"
#include "objc/objc.h"
#include "objc/selector.h"

template <class T>
class Ref;

namespace objc {

// An interned, normalised type encoding; equal encodings share one TypeSig.
struct TypeSig;
PLATFORM_API const TypeSig* intern_signature(const char* encoding);
PLATFORM_API const char* signature_text(const TypeSig* signature);

namespace detail {

struct CacheEntry {
    std::atomic<SEL> sel;
    IMP imp;
    const TypeSig* sig;
};

struct MethodCache {
    std::size_t mask;
    CacheEntry entries[1];  // mask + 1 entries follow
};

// Where a selector's probe starts, for the lookup and the fills alike. Selectors are
// heap records, 16-byte aligned, so the low four bits carry nothing.
inline std::size_t cache_index(SEL sel, std::size_t mask) {
    return (reinterpret_cast<std::uintptr_t>(sel) >> 4) & mask;
}

struct ClassData;

}  // namespace detail
}  // namespace objc

struct objc_class : objc_object {
    objc_class* superclass;
    std::atomic<const objc::detail::MethodCache*> cache;
    objc::detail::ClassData* data;
};

namespace objc {
namespace detail {

// Out of line: runs +initialize when due, finds the method, checks the encoding,
// fills the cache. Stops the process on an unknown selector or a wrong encoding.
PLATFORM_API IMP lookup_slow(Class cls, SEL sel, const TypeSig* sig);

inline IMP lookup(Class cls, SEL sel, const TypeSig* sig) {
    const MethodCache* cache = cls->cache.load(std::memory_order_acquire);
    std::size_t mask = cache->mask;
    std::size_t i = cache_index(sel, mask);
    for (;;) {
        const CacheEntry& entry = cache->entries[i];
        SEL found = entry.sel.load(std::memory_order_acquire);
        if (found == sel) {
            if (entry.sig == sig) [[likely]]
                return entry.imp;
            break;
        }
        if (!found) break;
        i = (i + 1) & mask;
    }
    return lookup_slow(cls, sel, sig);
}

// How an argument travels: counted references and nullptr go as plain object
// pointers; string literals as C strings; everything else as itself.
// Object pointers of every tag type travel as id, so implementations are written
// with id parameters and the call matches their exact function type.
template <class T>
struct ObjectAsId {
    using type = T;
};
template <class T>
    requires(IsObjectType<T>::value)
struct ObjectAsId<T*> {
    using type = id;
};

template <class A>
struct Wire {
    using type = typename ObjectAsId<std::decay_t<A>>::type;
};
template <class T>
struct Wire<Ref<T>> {
    using type = id;
};
template <class T>
struct Wire<const Ref<T>> {
    using type = id;
};
template <class T>
struct Wire<Ref<T>&> {
    using type = id;
};
template <class T>
struct Wire<const Ref<T>&> {
    using type = id;
};
template <>
struct Wire<std::nullptr_t> {
    using type = id;
};
template <>
struct Wire<const std::nullptr_t&> {
    using type = id;
};
template <>
struct Wire<std::nullptr_t&&> {
    using type = id;
};
template <class A>
using wire_t = typename Wire<A>::type;

template <class R>
inline R zero_value() {
    if constexpr (std::is_void_v<R>)
        return;
    else
        return R{};
}

// One slot per call signature, constant-initialised so the fast path reads it with a
// plain load and no initialisation guard; interning is idempotent, so threads that
// race to fill a slot store the same pointer.
template <class R, class... Params>
struct SignatureSlot {
    static inline std::atomic<const TypeSig*> value{nullptr};
};

template <class R, class... Params>
[[gnu::cold, gnu::noinline]] const TypeSig* fill_signature_slot() {
    const TypeSig* signature = intern_signature(method_encoding<R, Params...>().c_str());
    SignatureSlot<R, Params...>::value.store(signature, std::memory_order_release);
    return signature;
}

template <class R, class... Params>
inline const TypeSig* signature_of() {
    const TypeSig* signature = SignatureSlot<R, Params...>::value.load(std::memory_order_acquire);
    if (!signature) [[unlikely]]
        signature = fill_signature_slot<R, Params...>();
    return signature;
}

// Converts an argument to its wire type; a counted reference gives its pointer.
template <class P, class A>
inline P to_wire(A&& arg) {
    if constexpr (requires { arg.get(); } && std::is_pointer_v<P>)
        return static_cast<P>(arg.get());
    else
        return static_cast<P>(std::forward<A>(arg));
}

template <class R, class... Params, class... A>
inline R call(Class lookup_class, id self, SEL sel, A&&... args) {
    using WireResult = typename ObjectAsId<R>::type;
    using Function = WireResult (*)(id, SEL, typename ObjectAsId<Params>::type...);
    IMP imp = lookup(lookup_class, sel, signature_of<WireResult, typename ObjectAsId<Params>::type...>());
    if constexpr (std::is_void_v<R>)
        reinterpret_cast<Function>(imp)(self, sel, to_wire<typename ObjectAsId<Params>::type>(std::forward<A>(args))...);
    else
        return static_cast<R>(
            reinterpret_cast<Function>(imp)(self, sel, to_wire<typename ObjectAsId<Params>::type>(std::forward<A>(args))...));
}

}  // namespace detail

template <class R = void, class... A>
inline R send(id self, SEL sel, A&&... args) {
    // Not marked unlikely: laid out this way the zero result is made before the test
    // and a nil receiver jumps straight past the call, while a cached send still
    // falls through without a taken branch.
    if (!self)
        return detail::zero_value<R>();
    return detail::call<R, detail::wire_t<A>...>(self->isa, self, sel, std::forward<A>(args)...);
}

template <class Signature>
struct SendAs;
template <class R, class... Params>
struct SendAs<R(Params...)> {
    template <class... A>
    static R send(id self, SEL sel, A&&... args) {
        if (!self)
            return detail::zero_value<R>();
        return detail::call<R, Params...>(self->isa, self, sel, std::forward<A>(args)...);
    }
};
template <class Signature, class... A>
inline auto send_as(id self, SEL sel, A&&... args) {
    return SendAs<Signature>::send(self, sel, std::forward<A>(args)...);
}

// Sends to `self` the implementation found above `current` (the class whose
// method is running; for a class method, that class's metaclass).
template <class R = void, class... A>
inline R send_super(Class current, id self, SEL sel, A&&... args) {
    if (!self || !current || !current->superclass) [[unlikely]]
        return detail::zero_value<R>();
    return detail::call<R, detail::wire_t<A>...>(current->superclass, self, sel, std::forward<A>(args)...);
}

// An owned (+1) instance of `cls`, made as [[cls alloc] init] with both sent as
// messages so that overrides run; nil for Nil.
inline id make_owned(Class cls) {
    using namespace literals;
    return send<id>(send<id>(reinterpret_cast<id>(cls), "alloc"_sel), "init"_sel);
}

}  // namespace objc
