/*
 * Reads the frame of a binary list and finds where an object's elements lie. open must succeed
 * first: it sets the table start that bounds the other checks.
 */
#include <cstring>

#include "binary_layout.h"

namespace plist::detail {

bool BinaryLayout::open(std::span<const std::uint8_t> bytes) {
    m_bytes = bytes;
    // The smallest list has one object byte and one table byte between header and trailer, 42
    // bytes in all.
    if (bytes.size() < header_size + 1 + 1 + trailer_size) return false;
    if (std::memcmp(bytes.data(), "bplist00", header_size) != 0) return false;
    const std::uint8_t* trailer = bytes.data() + bytes.size() - trailer_size;
    m_offset_size = trailer[6];
    m_ref_size = trailer[7];
    m_count = big_endian(trailer + 8, 8);
    m_top = big_endian(trailer + 16, 8);
    std::uint64_t table = big_endian(trailer + 24, 8);
    if (m_offset_size < 1 || m_offset_size > 8 || m_ref_size < 1 || m_ref_size > 8) return false;
    // Objects lie between the header and the offset table, the table before the trailer.
    std::size_t table_room = bytes.size() - trailer_size;
    if (table <= header_size || table > table_room) return false;
    m_table = std::size_t(table);
    // Dividing the room avoids the overflow that multiplying an untested count could cause.
    if (m_count == 0 || m_count > (table_room - m_table) / m_offset_size) return false;
    return m_top < m_count;
}

// Marker 0x5F followed by 0x10 0x14 gives count 20 and start at + 3; marker 0x53 gives 3 and at +
// 1.
bool BinaryLayout::elements(std::size_t at, std::uint64_t& count, std::size_t& start) const {
    count = m_bytes[at] & 0x0F;
    start = at + 1;
    if (count != 0x0F) return true;
    if (start >= m_table) return false;
    std::uint8_t size_marker = m_bytes[start];
    if ((size_marker >> 4) != 0x1 || (size_marker & 0x0F) > 3) return false;
    std::size_t size = std::size_t(1) << (size_marker & 0x0F);
    if (start + 1 + size > m_table) return false;
    count = big_endian(m_bytes.data() + start + 1, size);
    start += 1 + size;
    return true;
}

bool BinaryLayout::span_of(std::size_t at, std::uint64_t unit, std::uint64_t& count, std::size_t& start) const {
    if (!elements(at, count, start)) return false;
    // unit must not be 0. start never exceeds m_table here, provided `at` came from offset().
    return count <= (m_table - start) / unit;
}

}  // namespace plist::detail
