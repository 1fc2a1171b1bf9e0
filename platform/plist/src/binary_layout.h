#pragma once

// The layout of a binary list: header, objects, offset table and trailer. open()
// checks that the trailer and table fit the bytes; every accessor then checks its
// own object against them, so nothing reads outside the input. Used by the
// structure check and, in step with libplist's tree, by the conversion. Plain data
// over borrowed bytes; one thread at a time.

#include <cstddef>
#include <cstdint>
#include <span>

namespace plist::detail {

// Object types, the high nibble of an object's marker.
enum class BinaryType : std::uint8_t {
    simple = 0x0,  // false, true (and null, fill)
    integer = 0x1,
    real = 0x2,
    date = 0x3,
    data = 0x4,
    ascii = 0x5,
    utf16 = 0x6,
    uid = 0x8,
    array = 0xA,
    set = 0xC,
    dictionary = 0xD,
};

class BinaryLayout {
public:
    // False when the bytes are no binary list or its trailer or table do not fit.
    bool open(std::span<const std::uint8_t> bytes);

    std::uint64_t object_count() const { return m_count; }
    std::uint64_t top() const { return m_top; }
    std::size_t ref_size() const { return m_ref_size; }

    // Where object index starts; false when the index or its offset is out of range.
    bool offset(std::uint64_t index, std::size_t& at) const {
        if (index >= m_count) return false;
        std::uint64_t offset = big_endian(m_bytes.data() + m_table + index * m_offset_size, m_offset_size);
        if (offset < header_size || offset >= m_table) return false;
        at = std::size_t(offset);
        return true;
    }
    std::uint8_t marker(std::size_t at) const { return m_bytes[at]; }
    static BinaryType type(std::uint8_t marker) { return BinaryType(marker >> 4); }
    static bool is_container(std::uint8_t marker) {
        BinaryType t = type(marker);
        return t == BinaryType::array || t == BinaryType::set || t == BinaryType::dictionary;
    }

    // The element count of the object at `at` (in the marker's low nibble or, at 15,
    // an integer object of its own) and where its elements start; false when that
    // does not fit before the offset table.
    bool elements(std::size_t at, std::uint64_t& count, std::size_t& start) const;
    // As elements(), and all `count * unit` bytes of them lie before the table.
    bool span_of(std::size_t at, std::uint64_t unit, std::uint64_t& count, std::size_t& start) const;

    // The reference at byte offset `at` (inside a container checked by span_of).
    std::uint64_t reference(std::size_t at) const { return big_endian(m_bytes.data() + at, m_ref_size); }
    // size bytes big-endian at `at`; the caller has checked they lie inside.
    std::uint64_t read(std::size_t at, std::size_t size) const { return big_endian(m_bytes.data() + at, size); }
    const std::uint8_t* bytes_at(std::size_t at) const { return m_bytes.data() + at; }
    // Objects end where the offset table starts.
    std::size_t objects_end() const { return m_table; }

    static std::uint64_t big_endian(const std::uint8_t* p, std::size_t size) {
        switch (size) {
        case 1: return p[0];
        case 2: return std::uint64_t(p[0]) << 8 | p[1];
        case 4: return std::uint64_t(p[0]) << 24 | std::uint64_t(p[1]) << 16 | std::uint64_t(p[2]) << 8 | p[3];
        default: {
            std::uint64_t value = 0;
            for (std::size_t i = 0; i < size; ++i) value = (value << 8) | p[i];
            return value;
        }
        }
    }

    static constexpr std::size_t header_size = 8;
    static constexpr std::size_t trailer_size = 32;

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset_size = 0;
    std::size_t m_ref_size = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    std::size_t m_table = 0;
};

}  // namespace plist::detail
