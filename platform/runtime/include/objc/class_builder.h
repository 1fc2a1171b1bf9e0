#pragma once

// Defining classes from C++.
//
//   Class cls = objc_allocateClassPair(super, "UIView", 0);
//   s_view.add_to(cls);                              // C++ storage for ViewState
//   s_view.expose(cls, "_frame", &ViewState::frame); // found by name like any ivar
//   objc::add_method(cls, "frame"_sel, &view_frame); // encoding from the C++ type
//   objc::add_property<s_view, &ViewState::is_open>(cls, "isOpen");  // isOpen, setIsOpen:
//   objc_registerClassPair(cls);
//
// An implementation is a function R(id self, SEL _cmd, Args...). Its encoding is
// derived from its type; when a platform encoding string is given as well, the two
// must agree or the process stops, so a table row cannot lie about its function.
// Storage blocks are constructed when an instance is created (superclass blocks
// first) and destroyed when it is disposed (in reverse).

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>

#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"

namespace objc {

namespace detail {
using StorageHook = void (*)(void*);
// Reserves aligned storage in instances of an unregistered class; answers its offset.
PLATFORM_API std::ptrdiff_t add_storage(Class cls, std::size_t size, std::size_t alignment, StorageHook construct,
                                        StorageHook destroy);
// Names a variable inside a storage block so class_getInstanceVariable finds it.
PLATFORM_API void name_ivar(Class cls, const char* name, std::ptrdiff_t offset, std::size_t size, const char* types);
// Checks that a given encoding agrees with the one derived from the C++ type.
PLATFORM_API void check_encoding(Class cls, SEL sel, const char* given, const std::string& derived);
}  // namespace detail

template <class R, class... Args>
BOOL add_method(Class cls, SEL sel, R (*imp)(id, SEL, Args...), const char* types = nullptr) {
    std::string derived = method_encoding<R, Args...>();
    if (types) detail::check_encoding(cls, sel, types, derived);
    return class_addMethod(cls, sel, reinterpret_cast<IMP>(imp), derived.c_str());
}

template <class R, class... Args>
BOOL add_class_method(Class cls, SEL sel, R (*imp)(id, SEL, Args...), const char* types = nullptr) {
    return add_method(object_getClass(reinterpret_cast<id>(cls)), sel, imp, types);
}

template <class R, class... Args>
IMP replace_method(Class cls, SEL sel, R (*imp)(id, SEL, Args...)) {
    return class_replaceMethod(cls, sel, reinterpret_cast<IMP>(imp), method_encoding<R, Args...>().c_str());
}

template <class T>
class IvarBlock {
public:
    void add_to(Class cls) {
        m_offset = detail::add_storage(
            cls, sizeof(T), alignof(T), [](void* at) { new (at) T(); }, [](void* at) { static_cast<T*>(at)->~T(); });
    }

    template <class M>
    void expose(Class cls, const char* name, M T::*member) const {
        alignas(T) unsigned char probe[sizeof(T)];
        T* base = reinterpret_cast<T*>(probe);
        std::ptrdiff_t inner = reinterpret_cast<unsigned char*>(&(base->*member)) - probe;
        detail::name_ivar(cls, name, m_offset + inner, sizeof(M), Encode<M>::get().c_str());
    }

    // The storage of an instance of the class (or a subclass). Assumes a non-nil
    // object of that kind.
    T& operator()(id object) const { return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + m_offset); }

    std::ptrdiff_t offset() const { return m_offset; }

private:
    std::ptrdiff_t m_offset = -1;
};

namespace detail {
template <class M>
struct PropertyTraits {
    using value_type = M;
    static M read(const M& member) { return member; }
    static void write(M& member, M value) { member = value; }
};
template <class T>
struct PropertyTraits<Ref<T>> {
    using value_type = id;
    static id read(const Ref<T>& member) { return member.get(); }
    static void write(Ref<T>& member, id value) { member = static_cast<T*>(value); }
};

template <auto& Block, auto Member>
struct PropertyAccessors;
template <auto& Block, class T, class M, M T::*Member>
struct PropertyAccessors<Block, Member> {
    using Traits = PropertyTraits<M>;
    using Value = typename Traits::value_type;
    static Value get(id self, SEL) { return Traits::read(Block(self).*Member); }
    static void set(id self, SEL, Value value) { Traits::write(Block(self).*Member, value); }
};

PLATFORM_API std::string setter_name(const char* property);
}  // namespace detail

// A non-atomic property: getter `name`, setter `setName:`. Object properties are
// strong: the setter retains the new value and releases the old.
template <auto& Block, auto Member>
void add_property(Class cls, const char* name) {
    using Accessors = detail::PropertyAccessors<Block, Member>;
    add_method(cls, sel_registerName(name), &Accessors::get);
    add_method(cls, sel_registerName(detail::setter_name(name).c_str()), &Accessors::set);
}

}  // namespace objc
