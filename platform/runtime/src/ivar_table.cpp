// Instance variables and C++ storage blocks: both take their place in the instance
// layout while the class is being built, after the superclass's; afterwards the
// layout is fixed. Variables are found by name through the superclass chain.

#include <algorithm>
#include <string>

#include "class_data.h"

namespace objc::detail {

namespace {

// Rounds up to a multiple of `alignment`, which must not be zero: 20 with alignment 8 gives 27 / 8
// * 8 = 24, while 24 stays 24.
std::size_t align_up(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Reserves `size` bytes at the next multiple of `alignment`; answers their offset.
std::ptrdiff_t reserve_locked(ClassData& d, std::size_t size, std::size_t alignment) {
    // The size starts as the superclass's, so new bytes land after inherited ones. With 20 bytes
    // used, 8 more at alignment 8 go to offset 24 and the size becomes 32.
    std::ptrdiff_t offset = std::ptrdiff_t(align_up(d.instance_size, alignment));
    d.instance_size = std::size_t(offset) + size;
    d.alignment = std::max(d.alignment, alignment);
    return offset;
}

}  // namespace

// Searches the class itself before its superclasses, so the nearest match wins. `name` must not be
// null, since it is compared as a string.
Ivar find_ivar_locked(Class cls, const char* name) {
    for (Class c = cls; c; c = c->superclass)
        for (const auto& ivar : c->data->ivars)
            if (ivar->name == name) return ivar.get();
    return nullptr;
}

std::ptrdiff_t add_storage(Class cls, std::size_t size, std::size_t alignment, StorageHook construct,
                           StorageHook destroy) {
    if (!cls || cls->data->is_meta) platform::fatal("objc", "storage can only be added to a class");
    std::lock_guard guard(runtime_lock());
    ClassData& d = *cls->data;
    if (d.registered) platform::fatal("objc", std::string("storage added to ") + d.name + " after it was registered");
    std::ptrdiff_t offset = reserve_locked(d, size, alignment);
    // Appended in layout order; registration copies this list behind the superclass's blocks.
    d.storage.push_back({offset, construct, destroy});
    return offset;
}

// Names bytes that already have an offset, so unlike class_addIvar it reserves nothing and leaves
// the instance size alone.
void name_ivar(Class cls, const char* name, std::ptrdiff_t offset, std::size_t size, const char* types) {
    if (!cls || !name) return;
    std::lock_guard guard(runtime_lock());
    cls->data->ivars.push_back(std::unique_ptr<objc_ivar>(new objc_ivar{name, types ? types : "", offset, size}));
}

}  // namespace objc::detail

using namespace objc::detail;

BOOL class_addIvar(Class cls, const char* name, std::size_t size, std::size_t alignment, const char* types) {
    // The last test accepts only powers of two: 8 & 7 is 0, but 12 & 11 is 8 and is refused.
    if (!cls || !name || cls->data->is_meta || alignment == 0 || (alignment & (alignment - 1))) return NO;
    std::lock_guard guard(runtime_lock());
    ClassData& d = *cls->data;
    // An inherited name counts as taken too. The locked helper is needed because the runtime lock
    // is not recursive.
    if (d.registered || find_ivar_locked(cls, name)) return NO;
    std::ptrdiff_t offset = reserve_locked(d, size, alignment);
    d.ivars.push_back(std::unique_ptr<objc_ivar>(new objc_ivar{name, types ? types : "", offset, size}));
    return YES;
}

Ivar class_getInstanceVariable(Class cls, const char* name) {
    if (!name) return nullptr;
    std::lock_guard guard(runtime_lock());
    // The result outlives the lock: each record is allocated separately, so growth of the vector
    // does not move it.
    return find_ivar_locked(cls, name);
}

const char* ivar_getName(Ivar ivar) { return ivar ? ivar->name.c_str() : nullptr; }
const char* ivar_getTypeEncoding(Ivar ivar) { return ivar ? ivar->types.c_str() : nullptr; }
std::ptrdiff_t ivar_getOffset(Ivar ivar) { return ivar ? ivar->offset : 0; }

id object_getIvar(id object, Ivar ivar) {
    if (!object || !ivar) return nullptr;
    // Offsets count bytes, hence the step through char*.
    return *reinterpret_cast<id*>(reinterpret_cast<char*>(object) + ivar->offset);
}

void object_setIvar(id object, Ivar ivar, id value) {
    if (!object || !ivar) return;
    *reinterpret_cast<id*>(reinterpret_cast<char*>(object) + ivar->offset) = value;
}
