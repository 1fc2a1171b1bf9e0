#pragma once

// The object runtime's C API, in the platform's spelling and with its semantics.
//
// Entry points accept nil and answer neutrally (nil, NO, 0). Classes are registered
// once and live for the process. Methods are found by selector through the class
// and its superclasses; every add or replace invalidates all method caches.
// Thread rule: registration, adding and replacing are serialised by the runtime;
// message sends may come from any thread, but objects other than classes are
// main-thread objects unless a class says otherwise.
//
// Ownership: functions that create objects (class_createInstance, the alloc and
// init families, copy and mutableCopy) answer an owned (+1) reference; every other
// object result is borrowed or autoreleased.

#include <cstddef>
#include <cstdint>

#include "objc/objc.h"

// ---- Selectors ------------------------------------------------------------
PLATFORM_API SEL sel_registerName(const char* name);
PLATFORM_API SEL sel_getUid(const char* name);
PLATFORM_API const char* sel_getName(SEL sel);

// ---- Classes --------------------------------------------------------------
PLATFORM_API Class objc_getClass(const char* name);
PLATFORM_API Class objc_lookUpClass(const char* name);
PLATFORM_API Class objc_getMetaClass(const char* name);
PLATFORM_API Class object_getClass(id object);
PLATFORM_API Class class_getSuperclass(Class cls);
PLATFORM_API const char* class_getName(Class cls);
PLATFORM_API BOOL class_isMetaClass(Class cls);
PLATFORM_API std::size_t class_getInstanceSize(Class cls);

// Creates a class and its metaclass; nothing when the name is taken. Instance
// variables may be added until objc_registerClassPair makes the class usable.
PLATFORM_API Class objc_allocateClassPair(Class superclass, const char* name, std::size_t extra_bytes);
PLATFORM_API void objc_registerClassPair(Class cls);

// ---- Methods --------------------------------------------------------------
// Adds a method when the class itself lacks the selector; an inherited method
// does not count, an existing one stays. A nil class does nothing.
PLATFORM_API BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
// Adds or, when the class itself has it, replaces; answers the replaced implementation.
PLATFORM_API IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types);
PLATFORM_API Method class_getInstanceMethod(Class cls, SEL name);
PLATFORM_API Method class_getClassMethod(Class cls, SEL name);
// The implementation a send of `name` to an instance of `cls` would run, or nil.
PLATFORM_API IMP class_getMethodImplementation(Class cls, SEL name);
// Whether instances answer `name`; one that is not found is first offered to the
// class's +resolveInstanceMethod: (for a metaclass, +resolveClassMethod:), as a send is.
PLATFORM_API BOOL class_respondsToSelector(Class cls, SEL name);
PLATFORM_API SEL method_getName(Method method);
PLATFORM_API IMP method_getImplementation(Method method);
PLATFORM_API const char* method_getTypeEncoding(Method method);
PLATFORM_API IMP method_setImplementation(Method method, IMP imp);
// The class that holds the method (not the one it was looked up from).
PLATFORM_API Class method_getClass(Method method);

// ---- Instance variables ---------------------------------------------------
// Adds a named variable before the class is registered. Size and alignment in bytes.
PLATFORM_API BOOL class_addIvar(Class cls, const char* name, std::size_t size, std::size_t alignment, const char* types);
// Found on the class or its superclasses; nil when none has that name.
PLATFORM_API Ivar class_getInstanceVariable(Class cls, const char* name);
PLATFORM_API const char* ivar_getName(Ivar ivar);
PLATFORM_API const char* ivar_getTypeEncoding(Ivar ivar);
PLATFORM_API std::ptrdiff_t ivar_getOffset(Ivar ivar);
// Object-typed variables, read and written as references (no retain, no release).
PLATFORM_API id object_getIvar(id object, Ivar ivar);
PLATFORM_API void object_setIvar(id object, Ivar ivar, id value);

// ---- Objects and their lifetime -------------------------------------------
PLATFORM_API id class_createInstance(Class cls, std::size_t extra_bytes);  // owned
// Runs the storage destructors and frees the memory; use only from dealloc.
PLATFORM_API void object_dispose(id object);
PLATFORM_API id objc_retain(id object);
PLATFORM_API void objc_release(id object);
PLATFORM_API id objc_autorelease(id object);
PLATFORM_API std::int64_t objc_retainCount(id object);

PLATFORM_API void* objc_autoreleasePoolPush();
PLATFORM_API void objc_autoreleasePoolPop(void* token);

// Zeroing weak references: the location reads nil once the object is disposed.
PLATFORM_API id objc_storeWeak(id* location, id object);
PLATFORM_API id objc_loadWeak(id* location);
PLATFORM_API void objc_destroyWeak(id* location);

// ---- C++ helpers ----------------------------------------------------------
namespace objc {

// Whether `object` is an instance of `cls` or of a subclass, read from the class
// chain without a message (no isKindOfClass: override is asked); nil is of no kind.
inline bool is_kind(id object, Class cls) {
    if (!object || !cls) return false;
    for (Class c = object_getClass(object); c; c = class_getSuperclass(c))
        if (c == cls) return true;
    return false;
}

}  // namespace objc
