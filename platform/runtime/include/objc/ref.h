#pragma once

// Counted references.
//
//   Ref<T>      a strong reference: holds one retain on the object while it points at it.
//   WeakRef<T>  a zeroing weak reference: reads nil once the object is gone.
//   AutoreleasePool  a scope whose autoreleased objects are released when it ends.
//
// Ref<T>(p) shares a borrowed pointer (retains it); adopt(p) takes over an owned one
// (a result of alloc/init, new, copy or mutableCopy). A parent holds its children
// in Refs; a child's link back to its parent is a plain pointer.

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "objc/encoding.h"
#include "objc/objc.h"
#include "objc/runtime.h"

namespace objc::detail {
PLATFORM_API void dispose_released(id object);

inline void retain_inline(id object) {
    if (object) object->retain_count.fetch_add(1, std::memory_order_relaxed);
}
inline void release_inline(id object) {
    if (object && (object->retain_count.fetch_sub(1, std::memory_order_acq_rel) & strong_count_mask) == 1)
        dispose_released(object);
}
}  // namespace objc::detail

template <class T = objc_object>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_object(object) { objc::detail::retain_inline(m_object); }
    Ref(const Ref& other) : Ref(other.m_object) {}
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U>&& other) noexcept : m_object(other.take()) {}
    ~Ref() { objc::detail::release_inline(m_object); }

    Ref& operator=(const Ref& other) {
        reset(other.m_object);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(m_object, std::exchange(other.m_object, nullptr));
            objc::detail::release_inline(old);
        }
        return *this;
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref& operator=(const Ref<U>& other) {
        reset(other.get());
        return *this;
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref& operator=(Ref<U>&& other) {
        T* old = std::exchange(m_object, static_cast<T*>(other.take()));
        objc::detail::release_inline(old);
        return *this;
    }
    Ref& operator=(T* object) {
        reset(object);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Takes over an owned (+1) reference without retaining it again.
    static Ref adopt(T* object) {
        Ref ref;
        ref.m_object = object;
        return ref;
    }

    T* get() const { return m_object; }
    operator T*() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Gives up the reference without releasing it; the caller now owns it.
    T* take() { return std::exchange(m_object, nullptr); }

    // Retains the new object before releasing the old, so resetting to itself is safe.
    void reset(T* object = nullptr) {
        objc::detail::retain_inline(object);
        T* old = std::exchange(m_object, object);
        objc::detail::release_inline(old);
    }

private:
    T* m_object = nullptr;
};

template <class T>
Ref<T> adopt(T* object) {
    return Ref<T>::adopt(object);
}

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) { objc_storeWeak(&m_location, object); }
    WeakRef(const WeakRef& other) { objc_storeWeak(&m_location, objc_loadWeak(const_cast<id*>(&other.m_location))); }
    WeakRef& operator=(const WeakRef& other) {
        if (this != &other) objc_storeWeak(&m_location, objc_loadWeak(const_cast<id*>(&other.m_location)));
        return *this;
    }
    WeakRef& operator=(T* object) {
        objc_storeWeak(&m_location, object);
        return *this;
    }
    ~WeakRef() { objc_destroyWeak(&m_location); }

    T* get() const { return static_cast<T*>(objc_loadWeak(const_cast<id*>(&m_location))); }

private:
    id m_location = nullptr;
};

class AutoreleasePool {
public:
    AutoreleasePool() : m_token(objc_autoreleasePoolPush()) {}
    ~AutoreleasePool() { objc_autoreleasePoolPop(m_token); }
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

private:
    void* m_token;
};

namespace objc {
// A strong object member is stored as one object pointer, so it reads as '@'.
template <class T>
struct Encode<Ref<T>> {
    static std::string get() { return "@"; }
};
}  // namespace objc
