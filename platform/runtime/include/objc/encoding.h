#pragma once

// Type encodings in the platform's spelling ("v@:@", "{CGRect={CGPoint=dd}{CGSize=dd}}@:").
// Encode<T>::get() names a C++ type; a method's encoding is its result, the receiver
// '@', the selector ':' and its arguments. Types that have no specialisation cannot
// be sent, by design: an unknown type fails to compile rather than at run time.
// Structures specialise Encode next to their definition (CoreGraphics does).

#include <cstdint>
#include <string>
#include <type_traits>

#include "objc/objc.h"

template <class Signature>
class Block;

namespace objc {

template <class T, class = void>
struct Encode;  // no definition: unsupported type

#define OBJC_ENCODE_AS(type, text) \
    template <>                    \
    struct Encode<type> {          \
        static std::string get() { return text; } \
    }

OBJC_ENCODE_AS(void, "v");
OBJC_ENCODE_AS(bool, "B");
OBJC_ENCODE_AS(char, "c");
OBJC_ENCODE_AS(signed char, "c");
OBJC_ENCODE_AS(unsigned char, "C");
OBJC_ENCODE_AS(short, "s");
OBJC_ENCODE_AS(unsigned short, "S");
OBJC_ENCODE_AS(int, "i");
OBJC_ENCODE_AS(unsigned int, "I");
OBJC_ENCODE_AS(long, "q");
OBJC_ENCODE_AS(unsigned long, "Q");
OBJC_ENCODE_AS(long long, "q");
OBJC_ENCODE_AS(unsigned long long, "Q");
OBJC_ENCODE_AS(float, "f");
OBJC_ENCODE_AS(double, "d");
OBJC_ENCODE_AS(Class, "#");
OBJC_ENCODE_AS(SEL, ":");
OBJC_ENCODE_AS(const char*, "*");
OBJC_ENCODE_AS(void*, "^v");
OBJC_ENCODE_AS(std::nullptr_t, "@");

// Whether T* is an object pointer: objc_object or a tag type derived from it. Class
// is encoded on its own; the runtime's opaque structures are not objects.
template <class T>
struct IsObjectType : std::bool_constant<std::is_base_of_v<objc_object, T> && !std::is_same_v<T, objc_class>> {};
template <>
struct IsObjectType<const objc_selector> : std::false_type {};
template <>
struct IsObjectType<objc_method> : std::false_type {};
template <>
struct IsObjectType<const objc_ivar> : std::false_type {};

// Every object pointer, whatever its tag type, is an object.
template <class T>
struct Encode<T*, std::enable_if_t<IsObjectType<T>::value>> {
    static std::string get() { return "@"; }
};

template <class R, class... Args>
struct Encode<Block<R(Args...)>> {
    static std::string get() { return "@?<" + Encode<R>::get() + "@?" + (std::string() + ... + Encode<Args>::get()) + ">"; }
};

// The encoding of a method with result R and arguments Args.
template <class R, class... Args>
std::string method_encoding() {
    return Encode<R>::get() + "@:" + (std::string() + ... + Encode<Args>::get());
}

}  // namespace objc
