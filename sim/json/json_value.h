#pragma once

// Value: a JSON document held in memory, for the state dump and for `expect`.
//
// A value is null, a boolean, a number (a double), a string (UTF-8 bytes), an array
// or an object. Objects keep their members in insertion order, because the state
// JSON is read by people and its key order is part of how it reads; setting a key
// that exists replaces its value in place. Values are plain C++ data: copyable,
// movable, no sharing.
//
// Thread rule: none of its own; a value is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim::json {

class Value {
public:
    enum class Kind { null, boolean, number, string, array, object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : m_kind(Kind::boolean), m_bool(value) {}
    Value(double value) : m_kind(Kind::number), m_number(value) {}
    Value(int value) : Value(static_cast<double>(value)) {}
    Value(long value) : Value(static_cast<double>(value)) {}
    Value(long long value) : Value(static_cast<double>(value)) {}
    Value(unsigned long value) : Value(static_cast<double>(value)) {}
    Value(unsigned long long value) : Value(static_cast<double>(value)) {}
    Value(std::string value) : m_kind(Kind::string), m_string(std::move(value)) {}
    Value(std::string_view value) : Value(std::string(value)) {}
    Value(const char* value) : Value(std::string(value ? value : "")) {}

    static Value array(std::vector<Value> items = {});
    static Value object();

    Kind kind() const { return m_kind; }
    bool is_null() const { return m_kind == Kind::null; }
    bool is_bool() const { return m_kind == Kind::boolean; }
    bool is_number() const { return m_kind == Kind::number; }
    bool is_string() const { return m_kind == Kind::string; }
    bool is_array() const { return m_kind == Kind::array; }
    bool is_object() const { return m_kind == Kind::object; }
    // Arrays and objects.
    bool is_container() const { return is_array() || is_object(); }

    // The scalar's value; false, 0 or "" for a value of another kind.
    bool as_bool() const { return m_kind == Kind::boolean && m_bool; }
    double as_number() const { return m_kind == Kind::number ? m_number : 0; }
    const std::string& as_string() const;

    // Arrays: the items; empty for any other kind.
    const std::vector<Value>& items() const;
    // Appends to an array; a programmer error on another kind.
    Value& push(Value item);

    // Objects: the members in insertion order; empty for any other kind.
    const std::vector<std::pair<std::string, Value>>& members() const;
    // Sets a member of an object (replacing an existing key in place) and answers
    // the stored value; a programmer error on another kind.
    Value& set(std::string_view key, Value value);
    // The member's value, or nullptr when there is none (or this is no object).
    const Value* find(std::string_view key) const;

    // Items of an array, members of an object, 0 otherwise.
    std::size_t size() const;

private:
    Kind m_kind = Kind::null;
    bool m_bool = false;
    double m_number = 0;
    std::string m_string;
    std::vector<Value> m_items;
    std::vector<std::pair<std::string, Value>> m_members;
};

// Structural equality: the same kind and the same content, numbers equal within
// `tolerance` (absolute), object members compared by key whatever their order.
bool equal(const Value& a, const Value& b, double tolerance = 0);

// A lower-case name for the kind, for messages ("an array", "a number").
const char* kind_name(Value::Kind kind);

}  // namespace sim::json
