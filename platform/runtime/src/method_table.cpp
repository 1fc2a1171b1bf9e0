// Methods per class. Any change to a method empties every cache, so a subclass that
// has already been messaged sees a replacement made afterwards on its superclass.
// The public entry points take the runtime lock once and do their work through the
// ..._locked helpers, so none of them calls another under the lock.

#include "class_data.h"

namespace objc::detail {

objc_method* find_method_locked(Class cls, SEL sel) {
    for (Class c = cls; c; c = c->superclass) {
        auto it = c->data->methods.find(sel);
        if (it != c->data->methods.end()) return it->second.get();
    }
    return nullptr;
}

namespace {

// Adds the method unless the class itself has the selector; caller holds
// runtime_lock() and has checked the arguments.
bool add_method_locked(Class cls, SEL name, IMP imp, const char* types) {
    auto& methods = cls->data->methods;
    if (methods.count(name)) return false;
    auto method = std::make_unique<objc_method>();
    method->name = name;
    method->imp.store(imp);
    method->sig = objc::intern_signature(types);
    method->owner = cls;
    methods.emplace(name, std::move(method));
    flush_all_caches_locked();
    return true;
}

}  // namespace

}  // namespace objc::detail

using namespace objc::detail;

BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types) {
    if (!cls || !name || !imp || !types) return NO;
    std::lock_guard guard(runtime_lock());
    return add_method_locked(cls, name, imp, types) ? YES : NO;
}

IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types) {
    if (!cls || !name || !imp) return nullptr;
    std::lock_guard guard(runtime_lock());
    auto it = cls->data->methods.find(name);
    if (it == cls->data->methods.end()) {
        if (types) add_method_locked(cls, name, imp, types);
        return nullptr;
    }
    IMP old = it->second->imp.exchange(imp);
    flush_all_caches_locked();
    return old;
}

Method class_getInstanceMethod(Class cls, SEL name) {
    if (!cls || !name) return nullptr;
    std::lock_guard guard(runtime_lock());
    return find_method_locked(cls, name);
}

Method class_getClassMethod(Class cls, SEL name) {
    if (!cls) return nullptr;
    return class_getInstanceMethod(cls->data->is_meta ? cls : cls->isa, name);
}

IMP class_getMethodImplementation(Class cls, SEL name) {
    Method method = class_getInstanceMethod(cls, name);
    return method ? method->imp.load() : nullptr;
}

// A selector the class lacks is offered to its resolver first, as a send would.
BOOL class_respondsToSelector(Class cls, SEL name) {
    if (!cls || !name) return NO;
    if (class_getInstanceMethod(cls, name)) return YES;
    if (!cls->data->registered) return NO;
    return objc::detail::resolve_method(cls, name) ? YES : NO;
}

SEL method_getName(Method method) { return method ? method->name : nullptr; }
IMP method_getImplementation(Method method) { return method ? method->imp.load() : nullptr; }
const char* method_getTypeEncoding(Method method) { return method ? objc::signature_text(method->sig) : nullptr; }
Class method_getClass(Method method) { return method ? method->owner : nullptr; }

IMP method_setImplementation(Method method, IMP imp) {
    if (!method || !imp) return nullptr;
    std::lock_guard guard(runtime_lock());
    IMP old = method->imp.exchange(imp);
    flush_all_caches_locked();
    return old;
}
