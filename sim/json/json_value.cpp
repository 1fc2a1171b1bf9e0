#include "json/json_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sim::json {
namespace {

[[noreturn]] void misuse(const char* what) {
    std::fprintf(stderr, "json::Value: %s\n", what);
    std::abort();
}

const std::string s_empty_string;
const std::vector<Value> s_empty_items;
const std::vector<std::pair<std::string, Value>> s_empty_members;

}  // namespace

Value Value::array(std::vector<Value> items) {
    Value value;
    value.m_kind = Kind::array;
    value.m_items = std::move(items);
    return value;
}

Value Value::object() {
    Value value;
    value.m_kind = Kind::object;
    return value;
}

const std::string& Value::as_string() const { return m_kind == Kind::string ? m_string : s_empty_string; }

const std::vector<Value>& Value::items() const { return m_kind == Kind::array ? m_items : s_empty_items; }

Value& Value::push(Value item) {
    if (m_kind != Kind::array) misuse("push on a value that is not an array");
    m_items.push_back(std::move(item));
    return m_items.back();
}

const std::vector<std::pair<std::string, Value>>& Value::members() const {
    return m_kind == Kind::object ? m_members : s_empty_members;
}

Value& Value::set(std::string_view key, Value value) {
    if (m_kind != Kind::object) misuse("set on a value that is not an object");
    for (auto& member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return member.second;
        }
    }
    m_members.emplace_back(std::string(key), std::move(value));
    return m_members.back().second;
}

const Value* Value::find(std::string_view key) const {
    if (m_kind != Kind::object) return nullptr;
    for (const auto& member : m_members)
        if (member.first == key) return &member.second;
    return nullptr;
}

std::size_t Value::size() const {
    if (m_kind == Kind::array) return m_items.size();
    if (m_kind == Kind::object) return m_members.size();
    return 0;
}

bool equal(const Value& a, const Value& b, double tolerance) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case Value::Kind::null:
        return true;
    case Value::Kind::boolean:
        return a.as_bool() == b.as_bool();
    case Value::Kind::number:
        // Exact equality first, so that equal infinities (never written, but
        // constructible) compare equal.
        return a.as_number() == b.as_number() || std::fabs(a.as_number() - b.as_number()) <= tolerance;
    case Value::Kind::string:
        return a.as_string() == b.as_string();
    case Value::Kind::array: {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!equal(a.items()[i], b.items()[i], tolerance)) return false;
        return true;
    }
    case Value::Kind::object: {
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.members()) {
            const Value* other = b.find(key);
            if (!other || !equal(value, *other, tolerance)) return false;
        }
        return true;
    }
    }
    return false;
}

const char* kind_name(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::null: return "null";
    case Value::Kind::boolean: return "a boolean";
    case Value::Kind::number: return "a number";
    case Value::Kind::string: return "a string";
    case Value::Kind::array: return "an array";
    case Value::Kind::object: return "an object";
    }
    return "a value";
}

}  // namespace sim::json
