/*
 * Implements Value as a variant with one alternative for each kind of property list element. The
 * static factories fill the storage, and the accessors answer with an empty optional or a null
 * pointer when another kind is held. Integers share one representation, 64 bits and a flag for
 * values beyond the signed range, on which the factories, the two integer accessors and equality
 * all depend.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "plist/value.h"

namespace plist {

namespace {

// NaN counts as equal to NaN here, so a value that holds one still equals its own copy.
bool same_number(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

Value Value::boolean(bool value) {
    Value v;
    v.m_storage = value;
    return v;
}

Value Value::integer(std::int64_t value) {
    Value v;
    // A negative number is kept as its two's complement bits: -1 is stored as 0xFFFFFFFFFFFFFFFF
    // with the flag clear. The flag is what tells it from the unsigned 18446744073709551615, which
    // has the same bits.
    v.m_storage = IntegerBits{std::uint64_t(value), false};
    return v;
}

Value Value::unsigned_integer(std::uint64_t value) {
    Value v;
    // The flag is set just for values above 9223372036854775807. So 5 gets the same representation
    // from both integer factories, and the two results compare equal.
    v.m_storage = IntegerBits{value, value > std::uint64_t(std::numeric_limits<std::int64_t>::max())};
    return v;
}

Value Value::real(double value) {
    Value v;
    v.m_storage = value;
    return v;
}

Value Value::string(std::string value) {
    Value v;
    v.m_storage = std::move(value);
    return v;
}

Value Value::date(double seconds_since_2001) {
    Value v;
    v.m_storage = DateSeconds{seconds_since_2001};
    return v;
}

Value Value::data(Data bytes) {
    Value v;
    v.m_storage = std::move(bytes);
    return v;
}

Value Value::uid(std::uint64_t value) {
    Value v;
    v.m_storage = UidValue{value};
    return v;
}

Value Value::array() { return array(Array()); }

Value Value::dictionary() { return dictionary(Dictionary()); }

Value Value::array(Array items) {
    Value v;
    v.m_storage = std::move(items);
    return v;
}

Value Value::dictionary(Dictionary entries) {
    Value v;
    v.m_storage = std::move(entries);
    return v;
}

std::optional<bool> Value::as_bool() const {
    if (auto b = std::get_if<bool>(&m_storage)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Value::as_int64() const {
    auto i = std::get_if<IntegerBits>(&m_storage);
    // A flagged value does not fit in 64 signed bits, so it is refused and not wrapped to a
    // negative number.
    if (!i || i->big_unsigned) return std::nullopt;
    return std::int64_t(i->bits);
}

std::optional<std::uint64_t> Value::as_uint64() const {
    auto i = std::get_if<IntegerBits>(&m_storage);
    // Negative numbers are refused. Those from 0 to 9223372036854775807 can be read through either
    // integer accessor.
    if (!i || (!i->big_unsigned && std::int64_t(i->bits) < 0)) return std::nullopt;
    return i->bits;
}

std::optional<double> Value::as_real() const {
    if (auto d = std::get_if<double>(&m_storage)) return *d;
    return std::nullopt;
}

std::optional<double> Value::as_date() const {
    if (auto d = std::get_if<DateSeconds>(&m_storage)) return d->seconds;
    return std::nullopt;
}

std::optional<std::uint64_t> Value::as_uid() const {
    if (auto u = std::get_if<UidValue>(&m_storage)) return u->value;
    return std::nullopt;
}

// The pointers from here on lead into this Value's own storage, so they last no longer than the
// content they point to. Assigning to the Value ends them.
const std::string* Value::as_string() const { return std::get_if<std::string>(&m_storage); }
const Data* Value::as_data() const { return std::get_if<Data>(&m_storage); }
const Array* Value::as_array() const { return std::get_if<Array>(&m_storage); }
Array* Value::as_array() { return std::get_if<Array>(&m_storage); }
const Dictionary* Value::as_dictionary() const { return std::get_if<Dictionary>(&m_storage); }
Dictionary* Value::as_dictionary() { return std::get_if<Dictionary>(&m_storage); }

// A linear search that gives the first entry with the key. A Value that is not a dictionary gives
// nullptr, just as a missing key does.
const Value* Value::find(std::string_view key) const {
    auto entries = as_dictionary();
    if (!entries) return nullptr;
    for (const Entry& entry : *entries) {
        if (entry.key == key) return &entry.value;
    }
    return nullptr;
}

bool operator==(const Value& a, const Value& b) {
    // Past this test both sides hold the same alternative, so a std::get that fits a fits b as
    // well. It also means that the integer 1 and the real 1.0 are unequal.
    if (a.m_storage.index() != b.m_storage.index()) return false;
    switch (a.kind()) {
    case Kind::Integer: {
        auto& x = std::get<Value::IntegerBits>(a.m_storage);
        auto& y = std::get<Value::IntegerBits>(b.m_storage);
        return x.bits == y.bits && x.big_unsigned == y.big_unsigned;
    }
    case Kind::Real:
        return same_number(std::get<double>(a.m_storage), std::get<double>(b.m_storage));
    case Kind::Date:
        return same_number(std::get<Value::DateSeconds>(a.m_storage).seconds,
                           std::get<Value::DateSeconds>(b.m_storage).seconds);
    case Kind::Uid:
        return std::get<Value::UidValue>(a.m_storage).value == std::get<Value::UidValue>(b.m_storage).value;
    case Kind::Boolean:
        return std::get<bool>(a.m_storage) == std::get<bool>(b.m_storage);
    case Kind::String:
        return std::get<std::string>(a.m_storage) == std::get<std::string>(b.m_storage);
    case Kind::Data:
        return std::get<Data>(a.m_storage) == std::get<Data>(b.m_storage);
    case Kind::Array:
        // Items are compared with this same operator, so the calls nest as deep as the arrays do.
        return std::get<Array>(a.m_storage) == std::get<Array>(b.m_storage);
    case Kind::Dictionary:
        return std::get<Dictionary>(a.m_storage) == std::get<Dictionary>(b.m_storage);
    }
    return false;
}

}  // namespace plist
