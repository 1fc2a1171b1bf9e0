#pragma once

// A property-list value: Boolean, Integer, Real, String, Date, Data, Uid, Array or
// Dictionary. Plain data with value semantics; no sharing, no locking: one thread at
// a time per value, distinct values on any threads.
//
// Integers are signed 64-bit; an unsigned integer above INT64_MAX keeps its value
// and answers only as_uint64(). Strings and keys are UTF-8. Dates are seconds since
// 2001-01-01 00:00:00 UTC.
// A Dictionary keeps its entries in the file's order, each key once: where a file
// repeats a key, the last value stands in the first key's position. find() is a
// linear search; callers that look up many keys in a large dictionary index it.
//
// Copying, comparing and destroying walk the tree recursively. parse() never yields
// a tree deeper than Limits::max_depth (at most depth_ceiling), which they handle
// easily; a tree built by hand should stay within the same bound.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/export.h"

namespace plist {

enum class Kind : std::uint8_t { Boolean, Integer, Real, String, Date, Data, Uid, Array, Dictionary };

class Value;
struct Entry;
using Array = std::vector<Value>;
using Dictionary = std::vector<Entry>;
using Data = std::vector<std::uint8_t>;

class PLATFORM_API Value {
public:
    // Boolean false.
    Value() noexcept = default;

    static Value boolean(bool value);
    static Value integer(std::int64_t value);
    // Values up to INT64_MAX are ordinary integers; above it they stay unsigned.
    static Value unsigned_integer(std::uint64_t value);
    static Value real(double value);
    static Value string(std::string value);
    static Value date(double seconds_since_2001);
    static Value data(Data bytes);
    static Value uid(std::uint64_t value);
    static Value array();
    static Value array(Array items);
    static Value dictionary();
    static Value dictionary(Dictionary entries);

    Kind kind() const noexcept { return Kind(m_storage.index()); }

    // Each accessor answers nothing (or nullptr) when the value is of another kind.
    std::optional<bool> as_bool() const;
    // An Integer within the signed 64-bit range.
    std::optional<std::int64_t> as_int64() const;
    // A non-negative Integer, including one above INT64_MAX.
    std::optional<std::uint64_t> as_uint64() const;
    std::optional<double> as_real() const;
    std::optional<double> as_date() const;
    std::optional<std::uint64_t> as_uid() const;
    const std::string* as_string() const;
    const Data* as_data() const;
    const Array* as_array() const;
    Array* as_array();
    const Dictionary* as_dictionary() const;
    Dictionary* as_dictionary();

    // The value under key in a Dictionary; nullptr when missing or not a Dictionary.
    const Value* find(std::string_view key) const;

    // Structural equality; reals and dates compare by value, NaN equal to NaN.
    friend PLATFORM_API bool operator==(const Value& a, const Value& b);

private:
    struct IntegerBits {
        std::uint64_t bits = 0;
        bool big_unsigned = false;  // bits hold an unsigned value above INT64_MAX
    };
    struct DateSeconds {
        double seconds = 0;
    };
    struct UidValue {
        std::uint64_t value = 0;
    };

    // Alternatives in Kind's order.
    std::variant<bool, IntegerBits, double, std::string, DateSeconds, Data, UidValue, Array, Dictionary> m_storage;
};

struct Entry {
    std::string key;
    Value value;

    friend bool operator==(const Entry& a, const Entry& b) { return a.key == b.key && a.value == b.value; }
};

}  // namespace plist
