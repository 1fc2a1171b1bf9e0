// Classes by name. A class and its metaclass are made together; the metaclass of a
// root class has that root class as its superclass and itself as its class, so
// class objects answer the root class's instance methods, as on the platform.

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "class_data.h"
#include "objc/runtime_control.h"

namespace objc::detail {

namespace {

// Classes by name, read without a lock on every objc_getClass. The table is open
// addressing over slots that are filled once and never emptied (classes are never
// unregistered); a reader loads the published table and probes it. A writer, under
// the runtime lock, fills a slot's class, hash and length before its name, which readers
// load first, so a name seen comes with its class. When the table would be over
// half full, a doubled copy is published and the old one kept for good, since a
// reader may still be probing it: all the tables together take at most twice the
// last one's room.
struct NameSlot {
    std::atomic<const char*> name{nullptr};  // the class's own name, stable for the process
    std::atomic<std::size_t> hash{0};
    std::atomic<std::size_t> length{0};
    std::atomic<Class> cls{nullptr};
};

struct NameTable {
    explicit NameTable(std::size_t capacity) : mask(capacity - 1), slots(new NameSlot[capacity]) {}
    std::size_t mask;  // capacity - 1, capacity a power of two
    std::unique_ptr<NameSlot[]> slots;
    std::size_t used = 0;  // written under the runtime lock only
};

// The published table; null until the first class is registered. Constant-initialised,
// so a lookup pays no guard for it.
constinit std::atomic<NameTable*> g_class_names{nullptr};

// Tables grown out of, kept for readers still probing them; under the runtime lock.
std::vector<std::unique_ptr<NameTable>>& retired_name_tables() {
    static auto* tables = new std::vector<std::unique_ptr<NameTable>>;
    return *tables;
}

// FNV-1a, in the same pass that finds the name's length.
std::size_t name_hash(const char* name, std::size_t& length) {
    std::size_t hash = 14695981039346656037ull;
    const char* p = name;
    for (; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    length = std::size_t(p - name);
    return hash;
}

Class find_class_named(const char* name) {
    const NameTable* table = g_class_names.load(std::memory_order_acquire);
    if (!table) return nullptr;
    std::size_t length;
    std::size_t hash = name_hash(name, length);
    for (std::size_t i = hash & table->mask;; i = (i + 1) & table->mask) {
        const NameSlot& slot = table->slots[i];
        const char* stored = slot.name.load(std::memory_order_acquire);
        if (!stored) return nullptr;
        if (slot.hash.load(std::memory_order_relaxed) == hash && slot.length.load(std::memory_order_relaxed) == length &&
            std::memcmp(stored, name, length) == 0)
            return slot.cls.load(std::memory_order_relaxed);
    }
}

// Caller holds runtime_lock(). A name registered again (two classes allocated under
// one name before either was registered) now finds the later class.
void insert_locked(NameTable& table, std::string_view name, std::size_t hash, Class cls) {
    for (std::size_t i = hash & table.mask;; i = (i + 1) & table.mask) {
        NameSlot& slot = table.slots[i];
        const char* stored = slot.name.load(std::memory_order_relaxed);
        if (!stored) {
            slot.cls.store(cls, std::memory_order_relaxed);
            slot.hash.store(hash, std::memory_order_relaxed);
            slot.length.store(name.size(), std::memory_order_relaxed);
            slot.name.store(name.data(), std::memory_order_release);
            ++table.used;
            return;
        }
        if (slot.hash.load(std::memory_order_relaxed) == hash && std::string_view(stored) == name) {
            slot.cls.store(cls, std::memory_order_release);
            return;
        }
    }
}

void add_class_name_locked(Class cls) {
    NameTable* table = g_class_names.load(std::memory_order_relaxed);
    if (!table) {
        table = new NameTable(256);
        g_class_names.store(table, std::memory_order_release);
    }
    const char* c_name = cls->data->name.c_str();
    std::size_t length;
    std::size_t hash = name_hash(c_name, length);
    std::string_view name(c_name, length);
    if ((table->used + 1) * 2 > table->mask + 1) {
        auto grown = std::make_unique<NameTable>((table->mask + 1) * 2);
        for (std::size_t i = 0; i <= table->mask; ++i)
            if (const char* stored = table->slots[i].name.load(std::memory_order_relaxed))
                insert_locked(*grown, std::string_view(stored, table->slots[i].length.load(std::memory_order_relaxed)),
                              table->slots[i].hash.load(std::memory_order_relaxed),
                              table->slots[i].cls.load(std::memory_order_relaxed));
        retired_name_tables().emplace_back(table);
        table = grown.release();
        g_class_names.store(table, std::memory_order_release);
    }
    insert_locked(*table, name, hash, cls);
}

Class make_class_object(const char* name, bool is_meta) {
    Class cls = new objc_class{};
    cls->retain_count.store(immortal_count, std::memory_order_relaxed);
    cls->cache.store(empty_cache(), std::memory_order_relaxed);
    cls->data = new ClassData;
    cls->data->name = name;
    cls->data->is_meta = is_meta;
    return cls;
}

Class root_of(Class cls) {
    while (cls->superclass) cls = cls->superclass;
    return cls;
}

}  // namespace

std::mutex& runtime_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::vector<Class>& all_classes_locked() {
    static auto* classes = new std::vector<Class>;
    return *classes;
}

}  // namespace objc::detail

using namespace objc::detail;

Class objc_allocateClassPair(Class superclass, const char* name, std::size_t extra_bytes) {
    if (!name || !*name) return nullptr;
    std::lock_guard guard(runtime_lock());
    if (find_class_named(name)) return nullptr;
    if (superclass && (superclass->data->is_meta || !superclass->data->registered)) return nullptr;
    Class cls = make_class_object(name, false);
    Class meta = make_class_object(name, true);
    // Classes live for the process, registered or not.
    static auto* allocated = new std::vector<Class>;
    allocated->push_back(cls);
    allocated->push_back(meta);
    cls->isa = meta;
    cls->superclass = superclass;
    cls->data->non_meta = cls;
    meta->data->non_meta = cls;
    if (superclass) {
        meta->superclass = superclass->isa;
        meta->isa = root_of(superclass)->isa;
        cls->data->instance_size = superclass->data->instance_size;
        cls->data->alignment = superclass->data->alignment;
    } else {
        meta->superclass = cls;
        meta->isa = meta;
    }
    cls->data->instance_size += extra_bytes;
    meta->data->instance_size = sizeof(objc_class);
    return cls;
}

void objc_registerClassPair(Class cls) {
    if (!cls || cls->data->is_meta) return;
    {
        std::lock_guard guard(runtime_lock());
        if (cls->data->registered) return;
        cls->data->registered = true;
        cls->isa->data->registered = true;
        std::vector<StorageBlock>& blocks = cls->data->instance_storage;
        if (cls->superclass) blocks = cls->superclass->data->instance_storage;
        blocks.insert(blocks.end(), cls->data->storage.begin(), cls->data->storage.end());
        add_class_name_locked(cls);
        all_classes_locked().push_back(cls);
        all_classes_locked().push_back(cls->isa);
    }
    // +load runs when the class is registered, and only if the class defines it itself.
    static const SEL load = sel_registerName("load");
    objc_method* own_load = nullptr;
    {
        std::lock_guard guard(runtime_lock());
        auto it = cls->isa->data->methods.find(load);
        if (it != cls->isa->data->methods.end()) own_load = it->second.get();
    }
    if (own_load) reinterpret_cast<void (*)(id, SEL)>(own_load->imp.load())(cls, load);
}

Class objc_getClass(const char* name) { return name ? find_class_named(name) : nullptr; }

Class objc_lookUpClass(const char* name) { return objc_getClass(name); }

Class objc_getMetaClass(const char* name) {
    Class cls = objc_getClass(name);
    return cls ? cls->isa : nullptr;
}

Class object_getClass(id object) { return object ? object->isa : nullptr; }
Class class_getSuperclass(Class cls) { return cls ? cls->superclass : nullptr; }
const char* class_getName(Class cls) { return cls ? cls->data->name.c_str() : "nil"; }
BOOL class_isMetaClass(Class cls) { return cls && cls->data->is_meta; }
std::size_t class_getInstanceSize(Class cls) { return cls ? cls->data->instance_size : 0; }

namespace objc {

std::vector<std::string> class_names() {
    std::lock_guard guard(detail::runtime_lock());
    std::vector<std::string> names;
    for (Class cls : detail::all_classes_locked())
        if (!cls->data->is_meta) names.push_back(cls->data->name);
    return names;
}

namespace detail {

std::string setter_name(const char* property) {
    std::string name = property;
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = char(name[0] - 'a' + 'A');
    return "set" + name + ":";
}

}  // namespace detail
}  // namespace objc
