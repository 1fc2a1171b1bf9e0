// Creating and disposing instances, and the reference count between.
//
// An instance is one zeroed, aligned allocation of its class's instance size. Its
// storage blocks are constructed root class first and destroyed in reverse. When
// the last strong reference goes, weak references are cleared and the object is
// sent -dealloc, whose root implementation disposes it.

#include <cstring>
#include <map>
#include <new>

#include "class_data.h"
#include "objc/runtime_control.h"
#include "weak_table.h"

using namespace objc::detail;

namespace {

// Instances aligned no more strictly than operator new's default take the plain
// allocation, which costs less than an aligned one.
bool over_aligned(const ClassData& data) { return data.alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__; }

}  // namespace

id class_createInstance(Class cls, std::size_t extra_bytes) {
    if (!cls || cls->data->is_meta) return nullptr;
    const ClassData& data = *cls->data;
    if (!data.registered)
        platform::fatal("objc", std::string("instance of ") + data.name + " created before it was registered");
    std::size_t size = data.instance_size + extra_bytes;
    void* memory = over_aligned(data) ? ::operator new(size, std::align_val_t(data.alignment)) : ::operator new(size);
    std::memset(memory, 0, size);
    id object = static_cast<id>(memory);
    object->isa = cls;
    new (&object->retain_count) std::atomic<std::int64_t>(1);
    for (const StorageBlock& block : data.instance_storage) block.construct(reinterpret_cast<char*>(object) + block.offset);
    cls->data->live.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void object_dispose(id object) {
    if (!object) return;
    Class cls = object->isa;
    const ClassData& data = *cls->data;
    if (data.is_meta || (object->retain_count.load() & objc::strong_count_mask) >= immortal_count / 2) return;
    clear_weak_references(object);
    for (auto it = data.instance_storage.rbegin(); it != data.instance_storage.rend(); ++it)
        it->destroy(reinterpret_cast<char*>(object) + it->offset);
    cls->data->live.fetch_sub(1, std::memory_order_relaxed);
    if (over_aligned(data))
        ::operator delete(static_cast<void*>(object), std::align_val_t(data.alignment));
    else
        ::operator delete(static_cast<void*>(object));
}

id objc_retain(id object) {
    retain_inline(object);
    return object;
}

void objc_release(id object) { release_inline(object); }

std::int64_t objc_retainCount(id object) {
    return object ? object->retain_count.load(std::memory_order_relaxed) & objc::strong_count_mask : 0;
}

namespace objc::detail {

void dispose_released(id object) {
    // Weak readers must see nil from here on, before any -dealloc runs.
    clear_weak_references(object);
    static const SEL dealloc = sel_registerName("dealloc");
    objc::send(object, dealloc);
}

}  // namespace objc::detail

namespace objc {

std::int64_t live_instance_count(Class cls) { return cls ? cls->data->live.load(std::memory_order_relaxed) : 0; }

std::int64_t live_instance_count(const char* class_name) { return live_instance_count(objc_getClass(class_name)); }

std::vector<std::pair<std::string, std::int64_t>> live_instances() {
    std::map<std::string, std::int64_t> by_name;
    {
        std::lock_guard guard(runtime_lock());
        for (Class cls : all_classes_locked())
            if (!cls->data->is_meta)
                if (std::int64_t n = cls->data->live.load(std::memory_order_relaxed)) by_name[cls->data->name] = n;
    }
    return {by_name.begin(), by_name.end()};
}

}  // namespace objc
