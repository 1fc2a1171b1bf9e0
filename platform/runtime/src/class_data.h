#pragma once

// The runtime's private records: instance variables, storage blocks and the
// per-class data behind objc_class (the method record and the class object itself
// are in objc/message.h, since the inline send reads them). Everything here is
// changed only under runtime_lock() unless its field says otherwise.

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

struct objc_ivar {
    // The name class_getInstanceVariable finds it by.
    std::string name;
    // Its type encoding as given ("" when none was).
    std::string types;
    // Bytes from the start of the object.
    std::ptrdiff_t offset;
    // Bytes it takes.
    std::size_t size;
};

namespace objc::detail {

// A C++ storage block inside instances of one class (see IvarBlock).
struct StorageBlock {
    // Bytes from the start of the object.
    std::ptrdiff_t offset;
    // Constructs the block in a new instance's zeroed memory.
    StorageHook construct;
    // Destroys it when the instance is disposed.
    StorageHook destroy;
};

// How far a class has got with +initialize (see ensure_initialized).
enum class InitializeState : int {
    not_started,
    running,  // on the thread holding the initialize lock
    done,
};

struct ClassData {
    // The class's name; a metaclass has its class's name.
    std::string name;
    // Whether this is a metaclass (its methods are class methods).
    bool is_meta = false;
    // Set by objc_registerClassPair: messages, instances and lookups by name need it,
    // and instance variables and storage can no longer be added.
    bool registered = false;
    // For a metaclass: its class; for a class: itself.
    Class non_meta = nullptr;
    // Bytes of an instance: the superclass's, then this class's variables and blocks.
    std::size_t instance_size = sizeof(objc_object);
    // The strictest alignment among them.
    std::size_t alignment = alignof(objc_object);
    // The methods the class itself defines (inherited ones are found by walking up).
    std::unordered_map<SEL, std::unique_ptr<objc_method>> methods;
    // The instance variables the class itself defines, named ones in storage included.
    std::vector<std::unique_ptr<objc_ivar>> ivars;
    // This class's own storage blocks, in layout order.
    std::vector<StorageBlock> storage;
    // Every block an instance holds, the root class's first: the superclass's list
    // and then `storage`, set when the class is registered (no block is added after).
    std::vector<StorageBlock> instance_storage;
    // Read without the lock on every slow-path send; written under the initialize lock.
    std::atomic<InitializeState> initialize_state{InitializeState::not_started};
    // Live instances whose class is exactly this one (any thread, relaxed).
    std::atomic<std::int64_t> live{0};
    // The method cache table this class owns, published in objc_class::cache or not
    // (see method_cache.cpp); null until the first fill.
    MethodCache* cache_table = nullptr;
    // Entries in use in cache_table.
    std::size_t cache_used = 0;
};

// Serialises class registration, method and ivar changes and cache fills. Not
// recursive: what runs under it calls the ..._locked helpers, never the public API.
std::mutex& runtime_lock();

// Method lookup through the superclass chain; caller holds runtime_lock().
objc_method* find_method_locked(Class cls, SEL sel);
// The variable named `name` on the class or a superclass; caller holds runtime_lock().
Ivar find_ivar_locked(Class cls, const char* name);
// Unpublishes every method cache; caller holds runtime_lock().
void flush_all_caches_locked();
// Caches the method a send of its selector to `cls` runs; caller holds runtime_lock().
void cache_fill_locked(Class cls, const objc_method* method);
// The table every class starts with and returns to at a flush: all misses.
const MethodCache* empty_cache();

// Every class and metaclass, in registration order (under runtime_lock()).
std::vector<Class>& all_classes_locked();

// Runs +initialize for the class (superclasses first) once, before its first message.
void ensure_initialized(Class cls);

// Asks the class to add a method it lacks: +resolveInstanceMethod: for a class,
// +resolveClassMethod: for a metaclass, sent to the class. True when the selector
// is answered afterwards. Caller holds no runtime lock.
bool resolve_method(Class cls, SEL sel);

// Stops the process as a send of a selector the class does not answer does.
[[noreturn]] void unrecognized_selector(Class cls, SEL sel);

// Immortal objects never reach zero.
inline constexpr std::int64_t immortal_count = std::int64_t(1) << 60;

}  // namespace objc::detail
