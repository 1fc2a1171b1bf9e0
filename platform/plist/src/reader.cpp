/*
 * Turns property list bytes, a named file or an open descriptor into calls on a Builder or into a
 * Value. Each entry point clamps its limits with bounds_of and reaches parse_within, directly or
 * through another overload. There the structure check runs first, then a direct decoder or,
 * failing that, libplist, whose tree convert_tree hands to the builder. The overloads returning a
 * Value run the same path with a local ValueBuilder.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "binary_decode.h"
#include "binary_layout.h"
#include "file_bytes.h"
#include "libplist_api.h"
#include "node_convert.h"
#include "plist/builder.h"
#include "plist/plist.h"
#include "reading.h"
#include "value_builder.h"
#include "xml_decode.h"

namespace plist {

namespace detail {

Bounds bounds_of(const Limits& limits) {
    // The byte cap keeps parse_within's 32-bit length exact. A negative depth becomes 0, at which
    // convert_tree refuses even a top-level container.
    return detail::Bounds{
        std::min<std::size_t>(limits.max_bytes, std::numeric_limits<std::uint32_t>::max()),
        std::clamp(limits.max_depth, 0, depth_ceiling),
        // No list within 4 GiB holds more; the checks count in 32 bits.
        std::min<std::size_t>(limits.max_objects, std::numeric_limits<std::uint32_t>::max() - 1),
    };
}

namespace {

bool is_binary(std::span<const std::uint8_t> bytes) {
    // The size test comes first so that memcmp stays inside a short input. Anything without this
    // exact prefix, "bplist01" included, takes the XML path.
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist00", 8) == 0;
}

}  // namespace

bool parse_within(std::span<const std::uint8_t> bytes, const Bounds& bounds, Builder& builder, Route route) {
    if (bytes.empty() || bytes.size() > bounds.max_bytes) return false;
    auto text = reinterpret_cast<const char*>(bytes.data());
    auto length = std::uint32_t(bytes.size());
    plist_t raw = nullptr;  // libplist leaves a non-null output untouched
    BinaryLayout layout;
    bool binary = is_binary(bytes);
    bool direct = route == Route::direct_first;
    // The common lists are read directly, at a fraction of libplist's cost.
    if (binary) {
        bool decodable = false;
        // This must precede decoding: convert_tree relies on references and keys already known to
        // lie inside the input.
        if (!binary_structure_fits(bytes, bounds, decodable) || !layout.open(bytes)) return false;
        if (direct && decodable) return decode_binary(layout, bounds, builder);
        plist_from_bin(text, length, &raw);
    } else {
        if (!xml_structure_fits(bytes, bounds)) return false;
        // Falling through to libplist requires that a declining decoder has handed the builder
        // nothing, because convert_tree starts again from the root.
        switch (direct ? decode_plain_xml(std::string_view(text, length), bounds, builder) : XmlDecode::declined) {
        case XmlDecode::built: return true;
        case XmlDecode::stopped: return false;
        case XmlDecode::declined: break;
        }
        plist_from_xml(text, length, &raw);
    }
    // Owns the tree on every path out; a null root, left when libplist built nothing, makes
    // convert_tree return false.
    NodePtr root(raw);
    return convert_tree(root.get(), bounds, binary ? &layout : nullptr, builder);
}

}  // namespace detail

using detail::bounds_of;
using detail::parse_within;

namespace {

bool read_within(const std::string& host_path, const detail::Bounds& bounds, Builder& builder) {
    detail::FileBytes file;
    // The bytes are a view into file, and keys may reach the builder as views of them, so a
    // builder must copy what it keeps.
    return file.read(host_path, bounds.max_bytes) && parse_within(file.bytes(), bounds, builder);
}

// The builder comes by reference, so take() runs only after the parse that computed complete.
std::optional<Value> built(bool complete, detail::ValueBuilder& builder) {
    return complete ? builder.take() : std::nullopt;
}

// A sound list with another kind on top gives nullopt, just as a failed read does.
std::optional<Value> dictionary_only(std::optional<Value> value) {
    if (value && value->kind() != Kind::Dictionary) return std::nullopt;
    return value;
}

}  // namespace

// On false the builder may already hold part of the list, such as an array begun before a bad
// item.
bool parse(std::span<const std::uint8_t> bytes, Builder& builder, const Limits& limits) {
    return parse_within(bytes, bounds_of(limits), builder);
}

bool read_file(const std::string& host_path, Builder& builder, const Limits& limits) {
    return read_within(host_path, bounds_of(limits), builder);
}

std::optional<Value> parse(std::span<const std::uint8_t> bytes, const Limits& limits) {
    detail::ValueBuilder builder;
    return built(parse_within(bytes, bounds_of(limits), builder), builder);
}

std::optional<Value> parse_dictionary(std::span<const std::uint8_t> bytes, const Limits& limits) {
    return dictionary_only(parse(bytes, limits));
}

std::optional<Value> read_file(const std::string& host_path, const Limits& limits) {
    detail::ValueBuilder builder;
    return built(read_within(host_path, bounds_of(limits), builder), builder);
}

std::optional<Value> read_dictionary_file(const std::string& host_path, const Limits& limits) {
    return dictionary_only(read_file(host_path, limits));
}

bool read_open_file(int fd, Builder& builder, const Limits& limits) {
    detail::Bounds bounds = bounds_of(limits);
    detail::FileBytes file;
    // Reads start at offset 0 whatever the descriptor's position, which stays unmoved.
    return file.read_open(fd, bounds.max_bytes) && parse_within(file.bytes(), bounds, builder);
}

std::optional<Value> read_open_file(int fd, const Limits& limits) {
    detail::ValueBuilder builder;
    return built(read_open_file(fd, builder, limits), builder);
}

std::optional<Value> read_open_dictionary_file(int fd, const Limits& limits) {
    return dictionary_only(read_open_file(fd, limits));
}

}  // namespace plist
