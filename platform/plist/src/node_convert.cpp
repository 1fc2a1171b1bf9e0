#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "node_convert.h"
#include "small_stack.h"
#include "utf8.h"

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

// Sets out to a scalar's value, or to an empty container that the walk fills.
bool fill(plist_t node, bool from_xml, Value& out) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = Value::boolean(b != 0);
        return true;
    }
    case PLIST_UINT: {
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        out = is_big_unsigned(node, bits) ? Value::unsigned_integer(bits) : Value::integer(std::int64_t(bits));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = Value::real(d);
        return true;
    }
    case PLIST_STRING: {
        // libplist's strings end at their first NUL whatever the recorded length.
        const char* text = plist_get_string_ptr(node, nullptr);
        std::string_view view = text ? std::string_view(text) : std::string_view();
        if (!valid_utf8(view)) return false;
        out = Value::string(std::string(view));
        return true;
    }
    case PLIST_DATE: {
        auto seconds = exact_date(node);
        if (!seconds) return false;
        out = Value::date(*seconds);
        return true;
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        auto begin = reinterpret_cast<const std::uint8_t*>(bytes);
        out = Value::data(bytes && length > 0 ? Data(begin, begin + length) : Data());
        return true;
    }
    case PLIST_UID: {
        std::uint64_t value = 0;
        plist_get_uid_val(node, &value);
        out = Value::uid(value);
        return true;
    }
    case PLIST_ARRAY: {
        Array items;
        items.reserve(plist_array_get_size(node));
        out = Value::array(std::move(items));
        return true;
    }
    case PLIST_DICT: {
        if (from_xml) {
            if (auto uid = uid_of(node)) {
                out = std::move(*uid);
                return true;
            }
        }
        Dictionary entries;
        entries.reserve(plist_dict_get_size(node));
        out = Value::dictionary(std::move(entries));
        return true;
    }
    default:
        return false;
    }
}

// A container being filled: libplist's iterator over it and the Value it fills.
// (Iterators, not indices: arrays from binary lists have no index in libplist, so
// each plist_array_get_item walks the list.)
struct Open {
    plist_t node = nullptr;
    IterPtr iter;
    Value* target = nullptr;
    // Key positions, once a dictionary is large enough that a linear search would cost.
    std::unique_ptr<std::unordered_map<std::string_view, std::size_t>> index;
};

class TreeConversion {
public:
    TreeConversion(const Bounds& bounds, bool from_xml) : m_bounds(bounds), m_from_xml(from_xml) {}

    std::optional<Value> run(plist_t root) {
        if (!root) return std::nullopt;
        std::optional<Value> value(std::in_place);
        if (!fill(root, m_from_xml, *value) || !count() || !open(root, *value)) return std::nullopt;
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
        m_open.push_back(Open{node, IterPtr(iter), &value, nullptr});
        return true;
    }

    // Takes the next child of the innermost open container, or closes it.
    bool step() {
        Open& top = m_open.back();
        plist_t child = nullptr;
        if (auto items = top.target->as_array()) {
            plist_array_next_item(top.node, top.iter.get(), &child);
            if (!child) return close();
            if (!count()) return false;
            Value& item = items->emplace_back();
            // top may not outlive this: open() can grow m_open.
            return fill(child, m_from_xml, item) && open(child, item);
        }
        char* raw_key = nullptr;
        plist_dict_next_item(top.node, top.iter.get(), &raw_key, &child);
        KeyPtr key(raw_key);
        if (!child) return close();
        if (!key) return false;
        if (!count() || !count()) return false;  // the key and its value
        Dictionary& entries = *top.target->as_dictionary();
        std::string_view name(key.get());
        if (!valid_utf8(name)) return false;
        Value* slot = place(top, entries, name);
        if (!slot) {
            // Entries must never reallocate, the index holds views of their keys;
            // they are reserved for every key libplist counts.
            if (entries.size() == entries.capacity()) return false;
            slot = &entries.emplace_back(Entry{std::string(name), Value()}).value;
            remember(top, entries);
        }
        return fill(child, m_from_xml, *slot) && open(child, *slot);
    }

    // The value already stored under key, if libplist yields the key twice.
    static Value* place(Open& open, Dictionary& entries, std::string_view key) {
        if (open.index) {
            auto found = open.index->find(key);
            return found == open.index->end() ? nullptr : &entries[found->second].value;
        }
        for (Entry& entry : entries) {
            if (entry.key == key) return &entry.value;
        }
        return nullptr;
    }

    static void remember(Open& open, Dictionary& entries) {
        if (open.index) {
            open.index->emplace(entries.back().key, entries.size() - 1);
        } else if (entries.size() > indexed_dictionary_size) {
            open.index = std::make_unique<std::unordered_map<std::string_view, std::size_t>>();
            for (std::size_t i = 0; i < entries.size(); ++i) open.index->emplace(entries[i].key, i);
        }
    }

    bool close() {
        m_open.pop_back();
        return true;
    }

    Bounds m_bounds;
    bool m_from_xml;
    std::size_t m_objects = 0;
    SmallStack<Open, 8> m_open;
};

}  // namespace

std::optional<Value> convert_tree(plist_t root, const Bounds& bounds, bool from_xml) {
    return TreeConversion(bounds, from_xml).run(root);
}

}  // namespace plist::detail
