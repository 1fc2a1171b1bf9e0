#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "node_convert.h"

namespace plist::detail {

namespace {

constexpr std::string_view uid_key = "CF$UID";
constexpr std::size_t indexed_dictionary_size = 16;

struct KeyFree {
    void operator()(char* key) const { std::free(key); }
};
using KeyPtr = std::unique_ptr<char, KeyFree>;

struct IterFree {
    void operator()(void* iter) const { std::free(iter); }
};
using IterPtr = std::unique_ptr<void, IterFree>;

// libplist keeps an unsigned integer above INT64_MAX apart only by its recorded
// width, which its API does not show; a node of ordinary width compares unequal.
bool is_big_unsigned(plist_t node, std::uint64_t bits) {
    if (bits <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) return false;
    NodePtr ordinary(plist_new_uint(bits));
    return !plist_compare_node_value(node, ordinary.get());
}

// libplist answers dates only as truncated 32-bit seconds and microseconds; its
// binary form carries the stored double exactly.
std::optional<double> exact_date(plist_t node) {
    NodePtr copy(plist_copy(node));
    if (!copy) return std::nullopt;
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(copy.get(), &bytes, &length);
    std::optional<double> seconds;
    // "bplist00", then the only object: marker 0x33 and a big-endian double.
    if (bytes && length >= 17 && std::uint8_t(bytes[8]) == 0x33) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | std::uint8_t(bytes[9 + i]);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        seconds = value;
    }
    if (bytes) plist_to_bin_free(bytes);
    return seconds;
}

std::optional<Value> uid_of(plist_t dict) {
    if (plist_dict_get_size(dict) != 1) return std::nullopt;
    plist_t inner = plist_dict_get_item(dict, uid_key.data());
    if (!inner || plist_get_node_type(inner) != PLIST_UINT) return std::nullopt;
    std::uint64_t bits = 0;
    plist_get_uint_val(inner, &bits);
    if (bits > std::uint64_t(std::numeric_limits<std::int64_t>::max()) && !is_big_unsigned(inner, bits)) {
        return std::nullopt;  // negative
    }
    return Value::uid(bits);
}

// A scalar's value; containers become empty ones that the walk fills.
std::optional<Value> shallow(plist_t node, bool from_xml) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value::boolean(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        if (is_big_unsigned(node, bits)) return Value::unsigned_integer(bits);
        return Value::integer(std::int64_t(bits));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value::real(d);
    }
    case PLIST_STRING: {
        // libplist's strings end at their first NUL whatever the recorded length.
        const char* text = plist_get_string_ptr(node, nullptr);
        if (!text) return Value::string({});
        return Value::string(std::string(text));
    }
    case PLIST_DATE: {
        auto seconds = exact_date(node);
        if (!seconds) return std::nullopt;
        return Value::date(*seconds);
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        if (!bytes || length == 0) return Value::data({});
        auto begin = reinterpret_cast<const std::uint8_t*>(bytes);
        return Value::data(Data(begin, begin + length));
    }
    case PLIST_UID: {
        std::uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return Value::uid(value);
    }
    case PLIST_ARRAY: {
        Array items;
        items.reserve(plist_array_get_size(node));
        return Value::array(std::move(items));
    }
    case PLIST_DICT: {
        if (from_xml) {
            if (auto uid = uid_of(node)) return uid;
        }
        Dictionary entries;
        entries.reserve(plist_dict_get_size(node));
        return Value::dictionary(std::move(entries));
    }
    default:
        return std::nullopt;
    }
}

// A container being filled: libplist's iterator over it and the Value it fills.
struct Open {
    plist_t node;
    IterPtr iter;
    Value* target;
    // Key positions for dictionaries large enough that a linear search would cost.
    std::unordered_map<std::string_view, std::size_t> index;
};

class TreeConversion {
public:
    TreeConversion(const Bounds& bounds, bool from_xml) : m_bounds(bounds), m_from_xml(from_xml) {}

    std::optional<Value> run(plist_t root) {
        if (!root) return std::nullopt;
        auto value = shallow(root, m_from_xml);
        if (!value || !count() || !open(root, *value)) return std::nullopt;
        while (!m_open.empty()) {
            if (!step()) return std::nullopt;
        }
        return value;
    }

private:
    bool count() { return ++m_objects <= m_bounds.max_objects; }

    // Starts filling value from node when both are containers.
    bool open(plist_t node, Value& value) {
        bool is_array = value.kind() == Kind::Array;
        if (!is_array && value.kind() != Kind::Dictionary) return true;
        if (m_open.size() + 1 > std::size_t(m_bounds.max_depth)) return false;
        void* iter = nullptr;
        if (is_array) {
            plist_array_new_iter(node, &iter);
        } else {
            plist_dict_new_iter(node, &iter);
        }
        if (!iter) return false;
        m_open.push_back(Open{node, IterPtr(iter), &value, {}});
        return true;
    }

    // Takes the next child of the innermost open container, or closes it.
    bool step() {
        Open& top = m_open.back();
        plist_t child = nullptr;
        if (auto items = top.target->as_array()) {
            plist_array_next_item(top.node, top.iter.get(), &child);
            if (!child) return close();
            auto value = shallow(child, m_from_xml);
            if (!value || !count()) return false;
            items->push_back(std::move(*value));
            // The push may be the last use of top: open() can grow m_open.
            return open(child, items->back());
        }
        char* raw_key = nullptr;
        plist_dict_next_item(top.node, top.iter.get(), &raw_key, &child);
        KeyPtr key(raw_key);
        if (!child) return close();
        if (!key) return false;
        auto value = shallow(child, m_from_xml);
        if (!value || !count() || !count()) return false;  // the key and its value
        Dictionary& entries = *top.target->as_dictionary();
        Value* slot = place(top, entries, key.get());
        if (!slot) {
            // Entries must never reallocate, the index holds views of their keys;
            // they are reserved for every key libplist counts.
            if (entries.size() == entries.capacity()) return false;
            entries.push_back(Entry{std::string(key.get()), std::move(*value)});
            if (!top.index.empty() || entries.size() > indexed_dictionary_size) remember(top, entries);
            slot = &entries.back().value;
        } else {
            *slot = std::move(*value);
        }
        return open(child, *slot);
    }

    // The value already stored under key, if libplist yields the key twice.
    static Value* place(Open& open, Dictionary& entries, std::string_view key) {
        if (!open.index.empty()) {
            auto found = open.index.find(key);
            return found == open.index.end() ? nullptr : &entries[found->second].value;
        }
        for (Entry& entry : entries) {
            if (entry.key == key) return &entry.value;
        }
        return nullptr;
    }

    static void remember(Open& open, Dictionary& entries) {
        if (open.index.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i) open.index.emplace(entries[i].key, i);
        } else {
            open.index.emplace(entries.back().key, entries.size() - 1);
        }
    }

    bool close() {
        m_open.pop_back();
        return true;
    }

    Bounds m_bounds;
    bool m_from_xml;
    std::size_t m_objects = 0;
    std::vector<Open> m_open;
};

}  // namespace

std::optional<Value> convert_tree(plist_t root, const Bounds& bounds, bool from_xml) {
    return TreeConversion(bounds, from_xml).run(root);
}

}  // namespace plist::detail
