#pragma once

// Helpers for the property-list tests: bytes from text, files of the committed
// corpus, and a binary-list builder that can also produce what no writer would
// (deep chains, self references, references out of range).

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plist_test {

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string corpus_path(const std::string& name) { return std::string(PLIST_CORPUS_DIR) + "/" + name; }

inline std::string file_contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void put_big_endian(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// Objects are added in order and referred to by index; build() lays out the offset
// table and trailer.
class BinaryBuilder {
public:
    explicit BinaryBuilder(int ref_size = 4, int offset_size = 4) : m_ref_size(ref_size), m_offset_size(offset_size) {}

    std::uint64_t add(std::vector<std::uint8_t> object) {
        m_objects.push_back(std::move(object));
        return m_objects.size() - 1;
    }

    std::uint64_t boolean(bool value) { return add({std::uint8_t(value ? 0x09 : 0x08)}); }
    std::uint64_t integer(std::int64_t value) {
        std::vector<std::uint8_t> object{0x13};
        put_big_endian(object, std::uint64_t(value), 8);
        return add(object);
    }
    std::uint64_t ascii(std::string_view text) {
        std::vector<std::uint8_t> object = header(0x5, text.size());
        object.insert(object.end(), text.begin(), text.end());
        return add(object);
    }
    std::uint64_t array(const std::vector<std::uint64_t>& refs) { return add(container(0xA, refs)); }
    // Keys first, then values, as the format lays them out.
    std::uint64_t dictionary(const std::vector<std::uint64_t>& keys, const std::vector<std::uint64_t>& values) {
        std::vector<std::uint64_t> refs = keys;
        refs.insert(refs.end(), values.begin(), values.end());
        std::vector<std::uint8_t> object = header(0xD, keys.size());
        for (auto ref : refs) put_big_endian(object, ref, m_ref_size);
        return add(object);
    }

    // Replaces an object's bytes, e.g. to point a reference back at its container.
    void replace(std::uint64_t index, std::vector<std::uint8_t> object) { m_objects[index] = std::move(object); }
    std::vector<std::uint8_t> container(int type, const std::vector<std::uint64_t>& refs) const {
        std::vector<std::uint8_t> object = header(type, refs.size());
        for (auto ref : refs) put_big_endian(object, ref, m_ref_size);
        return object;
    }

    std::vector<std::uint8_t> build(std::uint64_t top) const {
        std::vector<std::uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        for (const auto& object : m_objects) {
            offsets.push_back(out.size());
            out.insert(out.end(), object.begin(), object.end());
        }
        std::uint64_t table = out.size();
        for (auto offset : offsets) put_big_endian(out, offset, m_offset_size);
        out.insert(out.end(), 6, 0);
        out.push_back(std::uint8_t(m_offset_size));
        out.push_back(std::uint8_t(m_ref_size));
        put_big_endian(out, m_objects.size(), 8);
        put_big_endian(out, top, 8);
        put_big_endian(out, table, 8);
        return out;
    }

private:
    static std::vector<std::uint8_t> header(int type, std::size_t count) {
        std::vector<std::uint8_t> out;
        if (count < 15) {
            out.push_back(std::uint8_t((type << 4) | count));
        } else {
            out.push_back(std::uint8_t((type << 4) | 0xF));
            out.push_back(0x13);
            put_big_endian(out, count, 8);
        }
        return out;
    }

    int m_ref_size;
    int m_offset_size;
    std::vector<std::vector<std::uint8_t>> m_objects;
};

// A chain of `depth` arrays, each holding the next, the innermost holding true.
inline std::vector<std::uint8_t> binary_chain(int depth) {
    BinaryBuilder builder;
    for (int i = 0; i < depth; ++i) builder.array({std::uint64_t(i + 1)});
    builder.boolean(true);
    return builder.build(0);
}

// The same in XML.
inline std::string xml_chain(int depth) {
    std::string out = "<plist>";
    out.reserve(std::size_t(depth) * 15 + 32);
    for (int i = 0; i < depth; ++i) out += "<array>";
    out += "<true/>";
    for (int i = 0; i < depth; ++i) out += "</array>";
    out += "</plist>";
    return out;
}

}  // namespace plist_test
