// NSNumber: an immutable number that remembers what it was made from.

#include "Foundation/NSNumber.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation_classes.h"
#include "number_state.h"
#include "string_state.h"
#include "text_number.h"

using namespace objc::literals;

namespace foundation {

// Stores a number together with its kind and converts, compares, hashes and prints it according to
// that kind. Integers and reals sit in separate fields, so 64-bit integers are not rounded through
// a double. Initializers and make_number fill the state, and the methods here only read it
// afterwards, which is why copies can share the object. Equality and hashing follow one rule:
// numbers of equal value are equal and hash alike, whatever their kinds.
objc::IvarBlock<NumberState> number_storage;

namespace {

Class s_number = Nil;

using Wide = __int128;

bool is_real(const NumberState& n) { return n.kind == NumberKind::Float || n.kind == NumberKind::Double; }

// The 128-bit result holds both the signed and the unsigned 64-bit range, so -1 and
// 18446744073709551615 stay distinct.
Wide wide_of_integer(const NumberState& n) {
    return n.kind == NumberKind::Unsigned ? Wide(n.unsigned_value) : Wide(n.integer);
}

double double_of(const NumberState& n) {
    switch (n.kind) {
    case NumberKind::Float:
    case NumberKind::Double: return n.real;
    case NumberKind::Unsigned: return static_cast<double>(n.unsigned_value);
    default: return static_cast<double>(n.integer);
    }
}

long long_of(const NumberState& n) {
    if (is_real(n)) return double_to_long(n.real);
    if (n.kind == NumberKind::Unsigned) return LONG_MAX;  // saturated: above the signed range
    return n.integer;
}

// A real that holds an integer value in [-2^63, 2^64) as that integer.
bool integral(double value, Wide& out) {
    // Rejects NaN, the infinities and fractions such as 2.5.
    if (!std::isfinite(value) || value != std::trunc(value)) return false;
    // The upper bound is exclusive because 2^64 itself does not fit. Both checks must come before
    // the casts, which are undefined for values out of range.
    if (value < -9223372036854775808.0 || value >= 18446744073709551616.0) return false;
    // Negative values go through the signed type and the rest through the unsigned one, since
    // values from 2^63 up would overflow the signed cast.
    out = value < 0 ? Wide(static_cast<std::int64_t>(value)) : Wide(static_cast<std::uint64_t>(value));
    return true;
}

// Compares by value across kinds. A mixed pair is compared as integers, not as doubles:
// 9007199254740993 against 9007199254740992.0 is unequal here, while converting the integer to
// double would round it and make them equal.
bool equal_numbers(const NumberState& a, const NumberState& b) {
    if (!is_real(a) && !is_real(b)) return wide_of_integer(a) == wide_of_integer(b);
    // Two NaNs count as equal here, unlike with ==, which matches their common hash.
    if (is_real(a) && is_real(b)) return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
    const NumberState& real = is_real(a) ? a : b;
    const NumberState& whole = is_real(a) ? b : a;
    Wide value;
    return integral(real.real, value) && value == wide_of_integer(whole);
}

unsigned long hash_wide(Wide value) {
    auto bits = static_cast<unsigned __int128>(value);
    // Mixes in the high half so that values with equal low halves differ: -1 and
    // 18446744073709551615 share all 64 low bits, but only -1 has high bits set.
    std::uint64_t h = static_cast<std::uint64_t>(bits) ^ (static_cast<std::uint64_t>(bits >> 64) * 0x9E3779B97F4A7C15ull);
    return static_cast<unsigned long>(h * 0xFF51AFD7ED558CCDull);
}

// Integral values hash as integers so that 2 and 2.0 agree; NaNs all hash alike.
unsigned long hash_number(const NumberState& n) {
    if (!is_real(n)) return hash_wide(wide_of_integer(n));
    Wide value;
    // Negative zero also takes this path and becomes integer 0, so it hashes like 0.0, to which it
    // compares equal.
    if (integral(n.real, value)) return hash_wide(value);
    if (std::isnan(n.real)) return 0x7FF8000000000000ul;
    std::uint64_t bits;
    // What remains is a fraction, an infinity or a value beyond the integer range. Among these,
    // equal doubles have equal bits, so hashing the bits agrees with equal_numbers.
    std::memcpy(&bits, &n.real, sizeof bits);
    return static_cast<unsigned long>(bits * 0xC4CEB9FE1A85EC53ull);
}

std::string text_of(const NumberState& n) {
    char buffer[64];
    switch (n.kind) {
    case NumberKind::Boolean: return n.integer ? "1" : "0";
    case NumberKind::Integer: return std::to_string(n.integer);
    case NumberKind::Unsigned: return std::to_string(n.unsigned_value);
    case NumberKind::Float: {
        // Narrowing back to float gives the shortest text that identifies the float: 0.1f prints
        // as 0.1, not with the extra digits of its double form.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(n.real));
        return std::string(buffer, result.ptr);
    }
    case NumberKind::Double: {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, n.real);
        return std::string(buffer, result.ptr);
    }
    }
    return {};
}

// Common end of the initializers. The braces passed in give kind, signed value, unsigned value and
// real in that order, with the fields the kind does not use left at zero.
id init_kind(id self, NumberState state) {
    number_storage(self) = state;
    return self;
}
id init_with_bool(id self, SEL, BOOL value) { return init_kind(self, {NumberKind::Boolean, value ? 1 : 0, 0, 0}); }
id init_with_int(id self, SEL, int value) { return init_kind(self, {NumberKind::Integer, value, 0, 0}); }
id init_with_long(id self, SEL, long value) { return init_kind(self, {NumberKind::Integer, value, 0, 0}); }
id init_with_unsigned(id self, SEL, unsigned long value) {
    // Values that fit a long are stored as Integer, so 5 becomes Integer and 2^63 becomes
    // Unsigned. long_of and bool_value rely on Unsigned meaning a value above LONG_MAX.
    if (value <= static_cast<unsigned long>(LONG_MAX)) return init_with_long(self, nullptr, static_cast<long>(value));
    return init_kind(self, {NumberKind::Unsigned, 0, value, 0});
}
id init_with_double(id self, SEL, double value) { return init_kind(self, {NumberKind::Double, 0, 0, value}); }
id init_with_float(id self, SEL, float value) { return init_kind(self, {NumberKind::Float, 0, 0, value}); }

// Makes one class method per initializer, with the initializer fixed at compile time. It is called
// directly, not by message, so an override in a subclass is not used.
template <class T, id (*Init)(id, SEL, T)>
id number_with(id cls, SEL, T value) {
    return objc_autorelease(Init(alloc_instance(cls), nullptr, value));
}

BOOL bool_value(id self, SEL) {
    const NumberState& n = number_storage(self);
    if (is_real(n)) return n.real != 0 || std::isnan(n.real);
    // An Unsigned value is above LONG_MAX and so cannot be zero.
    return n.kind == NumberKind::Unsigned || n.integer != 0;
}
double double_value(id self, SEL) { return double_of(number_storage(self)); }
float float_value(id self, SEL) { return double_to_float(double_of(number_storage(self))); }
long long_value(id self, SEL) { return long_of(number_storage(self)); }
int int_value(id self, SEL) {
    const NumberState& n = number_storage(self);
    if (is_real(n)) return double_to_int(n.real);
    long value = long_of(n);
    // Clamps instead of wrapping: 3000000000 gives 2147483647. An Unsigned value arrives as
    // LONG_MAX and clamps the same way.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
unsigned long unsigned_value(id self, SEL) {
    const NumberState& n = number_storage(self);
    if (n.kind == NumberKind::Unsigned) return n.unsigned_value;
    if (is_real(n)) {
        // These limits come before the cast, which is undefined for NaN and values out of range.
        // Negatives give 0, values from 2^64 up give ULONG_MAX, and 3.9 truncates to 3.
        if (std::isnan(n.real) || n.real <= 0) return 0;
        if (n.real >= 18446744073709551616.0) return ULONG_MAX;
        return static_cast<unsigned long>(n.real);
    }
    return n.integer < 0 ? 0 : static_cast<unsigned long>(n.integer);
}

// Reports the stored kind, not the argument type of the initializer: a number made from an int or
// a small unsigned value answers "q".
const char* objc_type(id self, SEL) {
    switch (number_storage(self).kind) {
    case NumberKind::Boolean: return "c";
    case NumberKind::Integer: return "q";
    case NumberKind::Unsigned: return "Q";
    case NumberKind::Float: return "f";
    case NumberKind::Double: return "d";
    }
    return "q";
}

BOOL is_equal(id self, SEL, id other) {
    if (other == self) return YES;
    // The class check guards the storage read. Kinds are not compared, so a Boolean YES equals the
    // integer 1.
    return is_kind(other, s_number) && equal_numbers(number_storage(self), number_storage(other));
}
unsigned long hash(id self, SEL) { return hash_number(number_storage(self)); }

id description(id self, SEL) { return objc_autorelease(make_string(text_of(number_storage(self)))); }
// The state does not change after initialization, so a retained self serves as the copy.
id copy(id self, SEL) { return objc_retain(self); }

}  // namespace

Class number_class() { return s_number; }

namespace {

id new_number(const NumberState& state) {
    id number = class_createInstance(s_number, 0);
    number_storage(number) = state;
    return number;
}

}  // namespace

// Returns a reference the caller owns, for shared and new numbers alike. numberWithBool: does not
// come through here and allocates its own object, so Booleans must not be compared by pointer.
id make_number(const NumberState& state) {
    // Two Booleans serve every list and caller, as on the platform: numbers are
    // immutable, and property lists are mostly Booleans.
    if (state.kind == NumberKind::Boolean) {
        // Built on the first Boolean request, which must come after register_number has set the
        // class.
        static id const shared[2] = {new_number({NumberKind::Boolean, 0, 0, 0}), new_number({NumberKind::Boolean, 1, 0, 0})};
        return objc_retain(shared[state.integer != 0]);
    }
    return new_number(state);
}

void register_number() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSNumber", 0);
    // Has to precede objc_registerClassPair, after which the runtime refuses new instance
    // variables.
    number_storage.add_to(cls);
    objc::add_class_method(cls, "numberWithBool:"_sel, &number_with<BOOL, &init_with_bool>);
    objc::add_class_method(cls, "numberWithInt:"_sel, &number_with<int, &init_with_int>);
    objc::add_class_method(cls, "numberWithInteger:"_sel, &number_with<long, &init_with_long>);
    objc::add_class_method(cls, "numberWithLong:"_sel, &number_with<long, &init_with_long>);
    objc::add_class_method(cls, "numberWithLongLong:"_sel, &number_with<long, &init_with_long>);
    objc::add_class_method(cls, "numberWithUnsignedInteger:"_sel, &number_with<unsigned long, &init_with_unsigned>);
    objc::add_class_method(cls, "numberWithDouble:"_sel, &number_with<double, &init_with_double>);
    objc::add_class_method(cls, "numberWithFloat:"_sel, &number_with<float, &init_with_float>);
    objc::add_method(cls, "initWithBool:"_sel, &init_with_bool);
    objc::add_method(cls, "initWithInt:"_sel, &init_with_int);
    objc::add_method(cls, "initWithInteger:"_sel, &init_with_long);
    objc::add_method(cls, "initWithLong:"_sel, &init_with_long);
    objc::add_method(cls, "initWithLongLong:"_sel, &init_with_long);
    objc::add_method(cls, "initWithUnsignedInteger:"_sel, &init_with_unsigned);
    objc::add_method(cls, "initWithDouble:"_sel, &init_with_double);
    objc::add_method(cls, "initWithFloat:"_sel, &init_with_float);
    objc::add_method(cls, "boolValue"_sel, &bool_value);
    objc::add_method(cls, "doubleValue"_sel, &double_value);
    objc::add_method(cls, "floatValue"_sel, &float_value);
    objc::add_method(cls, "intValue"_sel, &int_value);
    objc::add_method(cls, "integerValue"_sel, &long_value);
    objc::add_method(cls, "longValue"_sel, &long_value);
    objc::add_method(cls, "longLongValue"_sel, &long_value);
    objc::add_method(cls, "unsignedIntegerValue"_sel, &unsigned_value);
    objc::add_method(cls, "objCType"_sel, &objc_type);
    objc::add_method(cls, "isEqual:"_sel, &is_equal);
    objc::add_method(cls, "isEqualToNumber:"_sel, &is_equal);
    objc::add_method(cls, "hash"_sel, &hash);
    objc::add_method(cls, "description"_sel, &description);
    objc::add_method(cls, "stringValue"_sel, &description);
    objc::add_method(cls, "copy"_sel, &copy);
    objc_registerClassPair(cls);
    s_number = cls;
}

}  // namespace foundation

namespace ns {

using foundation::NumberKind;

// The ns functions adopt the owned reference from make_number, so no extra retain is left behind.
Ref<NSNumber> boolean(bool value) {
    return adopt(static_cast<NSNumber*>(foundation::make_number({NumberKind::Boolean, value ? 1 : 0, 0, 0})));
}
Ref<NSNumber> integer(long value) {
    return adopt(static_cast<NSNumber*>(foundation::make_number({NumberKind::Integer, value, 0, 0})));
}
Ref<NSNumber> real(double value) {
    return adopt(static_cast<NSNumber*>(foundation::make_number({NumberKind::Double, 0, 0, value})));
}
// Tells a true Boolean from the integer 1, which isEqual: does not. The class check comes first
// because only a number has this storage.
bool is_boolean(id object) {
    return is_number(object) && foundation::number_storage(object).kind == NumberKind::Boolean;
}
bool is_number(id object) { return foundation::is_kind(object, foundation::number_class()); }

}  // namespace ns
