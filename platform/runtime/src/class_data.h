#pragma once

// The runtime's private view of a class. All mutation happens under runtime_lock().

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/runtime.h"
#include "platform/fatal.h"

struct objc_method {
    SEL name;
    std::atomic<IMP> imp;
    const objc::TypeSig* sig;
    Class owner;
};

struct objc_ivar {
    std::string name;
    std::string types;
    std::ptrdiff_t offset;
    std::size_t size;
};

namespace objc::detail {

struct StorageBlock {
    std::ptrdiff_t offset;
    StorageHook construct;
    StorageHook destroy;
};

struct ClassData {
    std::string name;
    bool is_meta = false;
    bool registered = false;
    Class non_meta = nullptr;  // for a metaclass: its class; for a class: itself
    std::size_t instance_size = sizeof(objc_object);
    std::size_t alignment = alignof(objc_object);
    std::unordered_map<SEL, std::unique_ptr<objc_method>> methods;
    std::vector<std::unique_ptr<objc_ivar>> ivars;
    std::vector<StorageBlock> storage;  // this class's own blocks, in layout order
    std::atomic<int> initialize_state{0};  // 0 not yet, 1 running, 2 done
    std::atomic<std::int64_t> live{0};
};

// Serialises class registration, method changes and cache fills.
std::recursive_mutex& runtime_lock();

// Method lookup through the superclass chain; caller holds runtime_lock().
objc_method* find_method_locked(Class cls, SEL sel);
// Empties every method cache; caller holds runtime_lock().
void flush_all_caches_locked();
void cache_fill_locked(Class cls, SEL sel, IMP imp, const TypeSig* sig);
const MethodCache* empty_cache();

// Every class and metaclass, in registration order (under runtime_lock()).
std::vector<Class>& all_classes_locked();

// Runs +initialize for the class (superclasses first) once, before its first message.
void ensure_initialized(Class cls);

// Immortal objects never reach zero.
inline constexpr std::int64_t immortal_count = std::int64_t(1) << 60;

}  // namespace objc::detail
