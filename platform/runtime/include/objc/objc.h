#pragma once

// The object runtime's basic types, in the platform's spelling.
//
// Every object begins with its class pointer (isa) and a reference count. A class
// is itself an object whose class is its metaclass; class methods live on the
// metaclass. Object memory is laid out by the runtime: a class's instance
// variables follow its superclass's, and C++ storage blocks are constructed and
// destroyed by the runtime (see class_builder.h). Objects are never created or
// destroyed with C++ new/delete.

#include <atomic>
#include <cstdint>

#include "platform/export.h"

struct objc_class;
struct objc_selector;
struct objc_method;
struct objc_ivar;

struct objc_object {
    objc_class* isa;
    // Strong references held on the object in the bits below objc::weakly_referenced
    // (see objc_retainCount); it is disposed when they reach zero. Classes and other
    // immortal objects hold a very large count and never reach zero.
    std::atomic<std::int64_t> retain_count;
};

namespace objc {
// A bit of retain_count, not counted: set for good once a weak reference to the
// object has been stored, so that disposing any other object skips the weak table.
inline constexpr std::int64_t weakly_referenced = std::int64_t(1) << 61;
inline constexpr std::int64_t strong_count_mask = weakly_referenced - 1;
}  // namespace objc

using id = objc_object*;
using Class = objc_class*;
using SEL = const objc_selector*;
// An implementation in its generic form; it is called only after casting back to
// the exact function type its type encoding names.
using IMP = void (*)();
using Method = objc_method*;
using Ivar = const objc_ivar*;
using BOOL = bool;

inline constexpr BOOL YES = true;
inline constexpr BOOL NO = false;
inline constexpr std::nullptr_t nil = nullptr;
inline constexpr std::nullptr_t Nil = nullptr;

// Tag type of the root class. Class names in C++ (NSString*, UIView*) are tag types
// derived from it so that pointers document their class; their storage is the
// runtime's. Any such pointer converts to id.
struct NSObject : objc_object {};
