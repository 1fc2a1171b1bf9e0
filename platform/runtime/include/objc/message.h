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
// NO, nil or a zeroed structure. A selector no class in the chain answers is
// offered to the class's +resolveInstanceMethod: (+resolveClassMethod: for a class
// receiver), which may add it; when it still is not answered, the process stops
// (the platform raises there), as -doesNotRecognizeSelector: does.
//
// Each class keeps a method cache (selector -> implementation and encoding); adding
// or replacing any method anywhere empties every cache. Lookups take no lock on a
// cache hit; why that is safe while other threads fill and empty caches is told in
// the runtime's method_cache.cpp.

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

// An open-addressing table keyed by selector address, probed linearly, at most
// three-quarters full. A slot holds the method a send of that selector runs on the
// class, or null when free; one word, so a reader never sees half an entry.
struct MethodCache {
    // Capacity minus one (a power of two minus one); fixed for the table's life.
    std::size_t mask;
    std::atomic<const objc_method*> entries[1];  // mask + 1 entries follow
};

// Where a selector's probe starts, for the lookup and the fills alike. Selectors are
// heap records, 16-byte aligned, so the low four bits carry nothing.
inline std::size_t cache_index(SEL sel, std::size_t mask) {
    return (reinterpret_cast<std::uintptr_t>(sel) >> 4) & mask;
}

struct ClassData;

}  // namespace detail
}  // namespace objc

// A method. Records live for the process (methods are never removed), so a cache
// slot may point at one and a reader may follow it without a lock.
struct objc_method {
    // The selector it answers; set once.
    SEL name;
    // The implementation; swapped in place by class_replaceMethod and
    // method_setImplementation. A send reads it on every call, cached or not.
    std::atomic<IMP> imp;
    // The interned type encoding; set once, so a send compares it by address.
    const objc::TypeSig* sig;
    // The class (or metaclass) whose method table holds it.
    Class owner;
};

struct objc_class : objc_object {
    // Where lookups go next; nil for a root class (the root metaclass's is the root class).
    objc_class* superclass;
    // The published method cache, read by every send without a lock: the class's own
    // table, or the shared empty one after a flush and before the first fill.
    std::atomic<const objc::detail::MethodCache*> cache;
    // The runtime's private record of the class (class_data.h).
    objc::detail::ClassData* data;
};

namespace objc {
namespace detail {

// Out of line: runs +initialize when due, finds the method, checks the encoding,
// fills the cache. Stops the process on an unknown selector or a wrong encoding.
PLATFORM_API IMP lookup_slow(Class cls, SEL sel, const TypeSig* sig);

inline IMP lookup(Class cls, SEL sel, const TypeSig* sig) {
    const MethodCache* cache = cls->cache.load(std::memory_order_acquire);
    const std::size_t mask = cache->mask;
    std::size_t i = cache_index(sel, mask);
    for (std::size_t probed = 0;;) {
        const objc_method* method = cache->entries[i].load(std::memory_order_acquire);
        // The hit is tested first and as one condition, so that it runs straight through.
        if (method && (method->name == sel) & (method->sig == sig)) [[likely]]
            return method->imp.load(std::memory_order_acquire);
        // A free slot ends the probe, and so does the selector under another encoding
        // (the slow path reports it); each slot is visited at most once, so a probe
        // ends even while writers change the table.
        if (!method || method->name == sel || ++probed > mask) break;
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

template <class T>
struct IsCountedRef : std::false_type {};
template <class T>
struct IsCountedRef<Ref<T>> : std::true_type {};

// The wire type of an argument given as A (a deduced forwarding type), whatever its
// reference and const qualifiers.
template <class A, class Bare = std::remove_cvref_t<A>>
using wire_t = std::conditional_t<IsCountedRef<Bare>::value || std::is_null_pointer_v<Bare>, id,
                                  typename ObjectAsId<std::decay_t<A>>::type>;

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
