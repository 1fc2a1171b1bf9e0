// Classes by name. A class and its metaclass are made together; the metaclass of a
// root class has that root class as its superclass and itself as its class, so
// class objects answer the root class's instance methods, as on the platform.

#include <shared_mutex>
#include <string_view>
#include <string>
#include <unordered_map>

#include "class_data.h"
#include "objc/runtime_control.h"

namespace objc::detail {

namespace {

// Looked up by name on every objc_getClass, so it has its own reader-writer lock and
// finds a C string without building a std::string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

struct ClassNames {
    std::shared_mutex lock;
    std::unordered_map<std::string, Class, NameHash, std::equal_to<>> by_name;
};

ClassNames& class_names_table() {
    static auto* table = new ClassNames;
    return *table;
}

Class find_class_named(std::string_view name) {
    ClassNames& names = class_names_table();
    std::shared_lock guard(names.lock);
    auto it = names.by_name.find(name);
    return it == names.by_name.end() ? nullptr : it->second;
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
        {
            ClassNames& names = class_names_table();
            std::unique_lock names_guard(names.lock);
            names.by_name[cls->data->name] = cls;
        }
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
