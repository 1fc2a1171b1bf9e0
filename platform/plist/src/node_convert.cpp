#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "civil_date.h"
#include "node_convert.h"
#include "platform/utf8.h"
#include "small_stack.h"

namespace plist::detail {

namespace {

constexpr std::string_view uid_key = "CF$UID";
constexpr std::uint64_t int64_max = std::uint64_t(std::numeric_limits<std::int64_t>::max());

struct CFree {
    void operator()(void* p) const { std::free(p); }
};
using KeyPtr = std::unique_ptr<char, CFree>;
using IterPtr = std::unique_ptr<void, CFree>;

// libplist keeps an unsigned integer above INT64_MAX apart only by its recorded
// width, which its API does not show; a node of ordinary width compares unequal.
bool xml_big_unsigned(plist_t node, std::uint64_t bits) {
    if (bits <= int64_max) return false;
    NodePtr ordinary(plist_new_uint(bits));
    return !plist_compare_node_value(node, ordinary.get());
}

// libplist answers a date only as 32-bit seconds (undefined beyond 1933..2069) and
// microseconds. Dates read from XML are whole seconds, which libplist's own XML
// writer prints for any year; that text is read back here.
std::optional<double> xml_date(plist_t node) {
    NodePtr copy(plist_copy(node));
    if (!copy) return std::nullopt;
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(copy.get(), &xml, &length);
    if (!xml) return std::nullopt;
    std::string_view text(xml, length);
    std::optional<double> seconds;
    std::size_t open = text.find("<date>");
    std::size_t close = text.find("</date>");
    std::int64_t unix_seconds;
    if (open != std::string_view::npos && close != std::string_view::npos && close > open &&
        parse_date_text(text.substr(open + 6, close - open - 6), unix_seconds)) {
        seconds = double(unix_seconds - seconds_1970_to_2001);
    }
    plist_to_xml_free(xml);
    return seconds;
}

// A one-entry dictionary holding a non-negative integer under "CF$UID".
bool xml_uid(plist_t dict, std::uint64_t& uid) {
    if (plist_dict_get_size(dict) != 1) return false;
    plist_t inner = plist_dict_get_item(dict, uid_key.data());
    if (!inner || plist_get_node_type(inner) != PLIST_UINT) return false;
    std::uint64_t bits = 0;
    plist_get_uint_val(inner, &bits);
    if (bits > int64_max && !xml_big_unsigned(inner, bits)) return false;  // negative
    uid = bits;
    return true;
}

// Whether the input object is what libplist made of it.
bool same_kind(plist_type node_type, std::uint8_t marker) {
    switch (node_type) {
    case PLIST_BOOLEAN: return marker == 0x08 || marker == 0x09;
    case PLIST_UINT: return BinaryLayout::type(marker) == BinaryType::integer;
    case PLIST_REAL: return BinaryLayout::type(marker) == BinaryType::real;
    case PLIST_DATE: return marker == 0x33;
    case PLIST_DATA: return BinaryLayout::type(marker) == BinaryType::data;
    case PLIST_STRING:
        return BinaryLayout::type(marker) == BinaryType::ascii || BinaryLayout::type(marker) == BinaryType::utf16;
    case PLIST_UID: return BinaryLayout::type(marker) == BinaryType::uid;
    case PLIST_ARRAY:
        return BinaryLayout::type(marker) == BinaryType::array || BinaryLayout::type(marker) == BinaryType::set;
    case PLIST_DICT: return BinaryLayout::type(marker) == BinaryType::dictionary;
    default: return false;
    }
}

// A container being handed over: libplist's iterator over it and, for a binary
// list, where its references lie in the input.
// (Iterators, not indices: arrays from binary lists have no index in libplist, so
// each plist_array_get_item walks the list.)
struct Open {
    plist_t node = nullptr;
    IterPtr iter;
    bool is_array = false;
    std::size_t refs = 0;       // offset of its first reference
    std::uint64_t count = 0;    // its items, or entries
    std::uint64_t taken = 0;    // children taken so far
};

class TreeConversion {
public:
    TreeConversion(const Bounds& bounds, const BinaryLayout* binary, Builder& builder)
        : m_bounds(bounds), m_binary(binary), m_builder(builder) {}

    bool run(plist_t root) {
        if (!root) return false;
        std::uint64_t top = m_binary ? m_binary->top() : 0;
        if (!count() || !fill(root, top)) return false;
        while (!m_open.empty()) {
            if (!step()) return false;
        }
        return true;
    }

private:
    bool count() { return ++m_objects <= m_bounds.max_objects; }

    // Hands over what node holds: a scalar's value, or the beginning of a container
    // that joins the walk. index is the node's object in a binary input.
    bool fill(plist_t node, std::uint64_t index) {
        plist_type type = plist_get_node_type(node);
        std::size_t at = 0;
        std::uint8_t marker = 0;
        if (m_binary) {
            if (!m_binary->offset(index, at)) return false;
            marker = m_binary->marker(at);
            if (!same_kind(type, marker)) return false;
        }
        switch (type) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return m_builder.boolean(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            // A 16-byte integer is libplist's unsigned kind; it keeps the low half.
            bool big = m_binary ? bits > int64_max && (marker & 0x0F) == 4 : xml_big_unsigned(node, bits);
            return big ? m_builder.unsigned_integer(bits) : m_builder.integer(std::int64_t(bits));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return m_builder.real(d);
        }
        case PLIST_STRING: {
            // libplist's strings end at their first NUL whatever the recorded length.
            const char* text = plist_get_string_ptr(node, nullptr);
            std::string_view view = text ? std::string_view(text) : std::string_view();
            if (!platform::is_valid_utf8(view)) return false;
            return m_builder.string(view);
        }
        case PLIST_DATE: {
            if (m_binary) {
                if (at + 9 > m_binary->objects_end()) return false;
                std::uint64_t bits = m_binary->read(at + 1, 8);
                double seconds;
                std::memcpy(&seconds, &bits, sizeof seconds);
                return m_builder.date(seconds);
            }
            auto seconds = xml_date(node);
            return seconds && m_builder.date(*seconds);
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            auto begin = reinterpret_cast<const std::uint8_t*>(bytes);
            return m_builder.data(bytes && length > 0 ? std::span(begin, std::size_t(length))
                                                      : std::span<const std::uint8_t>());
        }
        case PLIST_UID: {
            std::uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return m_builder.uid(value);
        }
        case PLIST_ARRAY:
            return open(node, at, true) && m_builder.begin_array(plist_array_get_size(node));
        case PLIST_DICT:
            if (!m_binary) {
                std::uint64_t uid = 0;
                if (xml_uid(node, uid)) return m_builder.uid(uid);
            }
            return open(node, at, false) && m_builder.begin_dictionary(plist_dict_get_size(node));
        default:
            return false;
        }
    }

    bool open(plist_t node, std::size_t at, bool is_array) {
        if (m_open.size() + 1 > std::size_t(m_bounds.max_depth)) return false;
        Open frame{node, nullptr, is_array, 0, 0, 0};
        if (m_binary) {
            // The structure check has seen these references lie inside the input.
            if (!m_binary->elements(at, frame.count, frame.refs)) return false;
        }
        void* iter = nullptr;
        if (is_array) {
            plist_array_new_iter(node, &iter);
        } else {
            plist_dict_new_iter(node, &iter);
        }
        if (!iter) return false;
        frame.iter.reset(iter);
        m_open.push_back(std::move(frame));
        return true;
    }

    // The input object behind the child taken now: an array's item, or a
    // dictionary's key or value (keys' references first, then values').
    bool child_index(Open& top, bool value_of_entry, std::uint64_t& index) const {
        if (!m_binary) return true;
        if (top.taken >= top.count) return false;  // libplist holds more than the input
        std::uint64_t position = value_of_entry ? top.count + top.taken : top.taken;
        index = m_binary->reference(top.refs + position * m_binary->ref_size());
        return true;
    }

    // Takes the next child of the innermost open container, or closes it.
    bool step() {
        Open& top = m_open.back();
        plist_t child = nullptr;
        std::uint64_t index = 0;
        if (top.is_array) {
            plist_array_next_item(top.node, top.iter.get(), &child);
            if (!child) return close();
            if (!child_index(top, false, index) || !count()) return false;
            ++top.taken;
            // top may not outlive this: fill() can grow m_open.
            return fill(child, index);
        }
        // From a binary list an ASCII key is read where it lies in the input, which
        // spares libplist's copy of it.
        char* raw_key = nullptr;
        plist_dict_next_item(top.node, top.iter.get(), m_binary ? nullptr : &raw_key, &child);
        KeyPtr key(raw_key);
        if (!child) return close();
        std::string_view name;
        if (m_binary) {
            if (!input_key(top, child, name, key)) return false;
        } else {
            if (!key) return false;
            name = key.get();
        }
        if (!child_index(top, true, index)) return false;
        ++top.taken;
        if (!count() || !count()) return false;  // the key and its value
        if (!platform::is_valid_utf8(name) || !m_builder.key(name)) return false;
        return fill(child, index);
    }

    // The key of the entry taken now from a binary dictionary: an ASCII key from the
    // input itself, any other (UTF-16) as libplist converted it, into copy.
    bool input_key(Open& top, plist_t value, std::string_view& name, KeyPtr& copy) const {
        if (top.taken >= top.count) return false;
        std::uint64_t index = m_binary->reference(top.refs + top.taken * m_binary->ref_size());
        std::size_t at;
        if (!m_binary->offset(index, at)) return false;
        if (BinaryLayout::type(m_binary->marker(at)) == BinaryType::ascii) {
            std::uint64_t length;
            std::size_t start;
            // The structure check has seen the key lie inside the input, free of NUL.
            if (!m_binary->span_of(at, 1, length, start)) return false;
            name = std::string_view(reinterpret_cast<const char*>(m_binary->bytes_at(start)), std::size_t(length));
            return true;
        }
        plist_t key_node = plist_dict_item_get_key(value);
        if (!key_node || plist_get_node_type(key_node) != PLIST_KEY) return false;
        char* text = nullptr;
        plist_get_key_val(key_node, &text);
        copy.reset(text);
        if (!text) return false;
        name = text;
        return true;
    }

    bool close() {
        // libplist must have made every element of a binary container.
        if (m_binary && m_open.back().taken != m_open.back().count) return false;
        m_open.pop_back();
        return m_builder.end_container();
    }

    Bounds m_bounds;
    const BinaryLayout* m_binary;
    Builder& m_builder;
    std::size_t m_objects = 0;
    SmallStack<Open, 8> m_open;
};

}  // namespace

bool convert_tree(plist_t root, const Bounds& bounds, const BinaryLayout* binary, Builder& builder) {
    return TreeConversion(bounds, binary, builder).run(root);
}

}  // namespace plist::detail
