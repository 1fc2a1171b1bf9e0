#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "libplist_api.h"
#include "platform/utf8.h"
#include "plist/plist.h"

namespace plist {

namespace {

// A node libplist's constructors cannot make: an unsigned integer above INT64_MAX
// (libplist records it by width) or a date with its full double (plist_new_date
// takes 32-bit seconds). libplist reads both exactly from a one-object binary list.
plist_t node_from_object(const std::uint8_t* object, std::size_t size) {
    std::uint8_t list[8 + 17 + 1 + 32] = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::memcpy(list + 8, object, size);
    std::size_t table = 8 + size;
    list[table] = 8;  // the object's offset
    std::uint8_t* trailer = list + table + 1;
    std::memset(trailer, 0, 32);
    trailer[6] = 1;   // offset size
    trailer[7] = 1;   // reference size
    trailer[15] = 1;  // one object, the top one (index 0)
    trailer[31] = std::uint8_t(table);
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(list), std::uint32_t(table + 1 + 32), &node);
    return node;
}

void put_big_endian(std::uint8_t* out, std::uint64_t value) {
    for (int i = 7; i >= 0; --i) {
        out[i] = std::uint8_t(value);
        value >>= 8;
    }
}

plist_t big_unsigned_node(std::uint64_t value) {
    std::uint8_t object[17] = {0x14};  // a 16-byte integer: high half zero
    put_big_endian(object + 9, value);
    return node_from_object(object, sizeof object);
}

plist_t date_node(double seconds) {
    std::uint8_t object[9] = {0x33};
    std::uint64_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    put_big_endian(object + 1, bits);
    return node_from_object(object, sizeof object);
}

// Text libplist would write short: a NUL ends its C strings, and it stops
// converting at a byte that is not UTF-8.
bool unwritable(std::string_view text) {
    return text.find('\0') != std::string_view::npos || !platform::is_valid_utf8(text);
}

// A scalar's node, or an empty container's; nullptr when it cannot be made.
plist_t node_of(const Value& v) {
    switch (v.kind()) {
    case Kind::Boolean: return plist_new_bool(*v.as_bool());
    case Kind::Integer:
        if (auto i = v.as_int64()) return plist_new_uint(std::uint64_t(*i));
        return big_unsigned_node(*v.as_uint64());
    case Kind::Real: return plist_new_real(*v.as_real());
    case Kind::String:
        if (unwritable(*v.as_string())) return nullptr;
        return plist_new_string(v.as_string()->c_str());
    case Kind::Date: return date_node(*v.as_date());
    case Kind::Data: {
        const Data& bytes = *v.as_data();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Kind::Uid: return plist_new_uid(*v.as_uid());
    case Kind::Array: return plist_new_array();
    case Kind::Dictionary: return plist_new_dict();
    }
    return nullptr;
}

bool is_container(const Value& v) { return v.kind() == Kind::Array || v.kind() == Kind::Dictionary; }

// Builds libplist's tree without recursion; every node joins its parent at once,
// so freeing the root frees all on any failure.
detail::NodePtr tree_of(const Value& root) {
    struct Open {
        const Value* value;
        plist_t node;
        std::size_t next;
    };
    detail::NodePtr tree(node_of(root));
    if (!tree) return nullptr;
    std::vector<Open> open;
    if (is_container(root)) open.push_back(Open{&root, tree.get(), 0});
    while (!open.empty()) {
        Open& top = open.back();
        const Value* child;
        plist_t node;
        if (auto items = top.value->as_array()) {
            if (top.next == items->size()) {
                open.pop_back();
                continue;
            }
            child = &(*items)[top.next++];
            node = node_of(*child);
            if (!node) return nullptr;
            plist_array_append_item(top.node, node);
        } else {
            const Dictionary& entries = *top.value->as_dictionary();
            if (top.next == entries.size()) {
                open.pop_back();
                continue;
            }
            const Entry& entry = entries[top.next++];
            if (unwritable(entry.key)) return nullptr;
            child = &entry.value;
            node = node_of(*child);
            if (!node) return nullptr;
            plist_dict_set_item(top.node, entry.key.c_str(), node);
        }
        if (is_container(*child)) {
            if (open.size() + 1 > std::size_t(depth_ceiling)) return nullptr;
            open.push_back(Open{child, node, 0});
        }
    }
    return tree;
}

}  // namespace

std::string to_binary(const Value& value) {
    detail::NodePtr tree = tree_of(value);
    if (!tree) return {};
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(tree.get(), &bytes, &length);
    std::string out;
    if (bytes) {
        out.assign(bytes, length);
        plist_to_bin_free(bytes);
    }
    return out;
}

}  // namespace plist
