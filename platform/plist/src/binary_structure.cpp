#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "small_stack.h"
#include "structure_check.h"

namespace plist::detail {

namespace {

constexpr std::size_t header_size = 8;
constexpr std::size_t trailer_size = 32;

std::uint64_t big_endian(const std::uint8_t* p, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | p[i];
    return value;
}

bool is_container(std::uint8_t marker) {
    std::uint8_t type = marker >> 4;
    return type == 0xA || type == 0xC || type == 0xD;  // array, set, dictionary
}

// What the walk knows of a container object. Object counts fit 32 bits: the
// bounds never allow more (see reader.cpp).
enum class State : std::uint8_t { unseen, open, done };
struct Reached {
    std::uint32_t objects;  // objects in its tree, itself included
    std::uint16_t height;   // containers nested in its tree, itself included
    State state;
};
constexpr std::size_t inline_objects = 128;

// A container on the current path whose references are still to be walked.
struct Pending {
    std::uint64_t index;    // its object index
    std::size_t next;       // offset of its next reference
    std::uint64_t left;     // references not yet walked
    std::uint64_t keys;     // of those, dictionary keys (they come first)
    std::uint64_t objects;  // objects found in its tree so far, itself included
    std::uint16_t height;   // nesting found in its tree so far, itself included
};

// Walks the references depth first with an explicit stack no deeper than the
// nesting allowed. A writer may share equal containers; libplist expands every
// reference into a copy, so a container reached again once done is not walked
// again but counted with its recorded object count and height.
class BinaryScan {
public:
    BinaryScan(std::span<const std::uint8_t> bytes, const Bounds& bounds) : m_bytes(bytes), m_bounds(bounds) {}

    bool run() {
        if (m_bytes.size() < header_size + 1 + 1 + trailer_size) return false;
        if (std::memcmp(m_bytes.data(), "bplist00", header_size) != 0) return false;
        const std::uint8_t* trailer = m_bytes.data() + m_bytes.size() - trailer_size;
        m_offset_size = trailer[6];
        m_ref_size = trailer[7];
        m_count = big_endian(trailer + 8, 8);
        std::uint64_t top = big_endian(trailer + 16, 8);
        m_table = big_endian(trailer + 24, 8);
        if (m_offset_size < 1 || m_offset_size > 8 || m_ref_size < 1 || m_ref_size > 8) return false;
        // Objects lie between the header and the offset table, the table before the trailer.
        std::size_t table_room = m_bytes.size() - trailer_size;
        if (m_table <= header_size || m_table > table_room) return false;
        if (m_count == 0 || m_count > (table_room - m_table) / m_offset_size) return false;
        if (top >= m_count) return false;

        if (m_count <= inline_objects) {
            m_reached = m_inline_reached.data();
        } else {
            m_spilled_reached.resize(m_count);
            m_reached = m_spilled_reached.data();
        }
        std::fill_n(m_reached, m_count, Reached{0, 0, State::unseen});
        if (!reach(top)) return false;
        while (!m_pending.empty()) {
            if (!step()) return false;
        }
        return true;
    }

private:
    // Takes in the object at index, referenced from the innermost pending container
    // (none for the top object). A scalar or a done container adds what it holds at
    // once; an unseen container joins the walk.
    bool reach(std::uint64_t index, bool is_key = false) {
        std::size_t at;
        if (!object_offset(index, at)) return false;
        std::uint8_t marker = m_bytes[at];
        std::uint8_t type = marker >> 4;
        if (type == 0x5 || type == 0x6) {
            if (!plain_string(at, marker)) return false;
        } else if (is_key) {
            return false;  // keys are strings
        }
        if (!is_container(marker)) return add(1, 0);
        Reached& seen = m_reached[index];
        if (seen.state == State::open) return false;  // a cycle
        if (seen.state == State::done) return add(seen.objects, seen.height);
        if (m_pending.size() + 1 > std::size_t(m_bounds.max_depth)) return false;
        Pending pending{index, 0, 0, 0, 1, 1};
        if (!references(at, marker, pending)) return false;
        seen.state = State::open;
        m_pending.push_back(pending);
        return true;
    }

    // Adds a whole subtree to the innermost pending container.
    bool add(std::uint64_t objects, std::uint16_t height) {
        if (m_pending.size() + height > std::size_t(m_bounds.max_depth)) return false;
        if (objects > m_bounds.max_objects) return false;
        if (m_pending.empty()) return true;
        Pending& parent = m_pending.back();
        parent.objects += objects;
        if (parent.objects > m_bounds.max_objects) return false;
        parent.height = std::max<std::uint16_t>(parent.height, std::uint16_t(height + 1));
        return true;
    }

    bool step() {
        Pending& top = m_pending.back();
        if (top.left == 0) {
            Pending finished = top;
            m_pending.pop_back();
            Reached& seen = m_reached[finished.index];
            seen.state = State::done;
            seen.objects = std::uint32_t(finished.objects);
            seen.height = finished.height;
            return add(finished.objects, finished.height);
        }
        std::uint64_t index = big_endian(m_bytes.data() + top.next, m_ref_size);
        top.next += m_ref_size;
        --top.left;
        bool is_key = top.keys > 0;
        if (is_key) --top.keys;
        if (index >= m_count) return false;
        return reach(index, is_key);
    }

    bool object_offset(std::uint64_t index, std::size_t& at) const {
        std::uint64_t offset = big_endian(m_bytes.data() + m_table + index * m_offset_size, m_offset_size);
        if (offset < header_size || offset >= m_table) return false;
        at = std::size_t(offset);
        return true;
    }

    // The element count of the object at `at`: in the marker's low nibble or, at 15,
    // as an integer object of its own; next is set to where the elements start.
    bool element_count(std::size_t at, std::uint8_t marker, std::uint64_t& count, std::size_t& next) const {
        count = marker & 0x0F;
        next = at + 1;
        if (count != 0x0F) return true;
        if (next >= m_table) return false;
        std::uint8_t size_marker = m_bytes[next];
        if ((size_marker >> 4) != 0x1 || (size_marker & 0x0F) > 3) return false;
        std::size_t size = std::size_t(1) << (size_marker & 0x0F);
        if (next + 1 + size > m_table) return false;
        count = big_endian(m_bytes.data() + next + 1, size);
        next += 1 + size;
        return true;
    }

    bool references(std::size_t at, std::uint8_t marker, Pending& pending) const {
        std::uint64_t count;
        std::size_t next;
        if (!element_count(at, marker, count, next)) return false;
        bool dictionary = (marker >> 4) == 0xD;
        std::uint64_t per_element = dictionary ? 2 : 1;  // a key and a value
        std::uint64_t room = (m_table - next) / m_ref_size;
        if (count > room / per_element) return false;
        pending.next = next;
        pending.left = count * per_element;
        pending.keys = dictionary ? count : 0;
        return true;
    }

    // An ASCII or UTF-16 string inside the objects and free of NUL characters:
    // libplist would cut such a string short, and it stops on an assertion when
    // it hands out such a key.
    bool plain_string(std::size_t at, std::uint8_t marker) const {
        std::uint64_t count;
        std::size_t next;
        if (!element_count(at, marker, count, next)) return false;
        std::uint64_t unit = (marker >> 4) == 0x6 ? 2 : 1;
        if (count > (m_table - next) / unit) return false;
        const std::uint8_t* text = m_bytes.data() + next;
        if (unit == 1) return !std::memchr(text, 0, std::size_t(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            if (text[2 * i] == 0 && text[2 * i + 1] == 0) return false;
        }
        return true;
    }

    std::span<const std::uint8_t> m_bytes;
    Bounds m_bounds;
    std::size_t m_offset_size = 0;
    std::size_t m_ref_size = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_table = 0;
    std::array<Reached, inline_objects> m_inline_reached;  // filled as far as m_count
    std::vector<Reached> m_spilled_reached;
    Reached* m_reached = nullptr;
    SmallStack<Pending, 16> m_pending;
};

}  // namespace

bool binary_structure_fits(std::span<const std::uint8_t> bytes, const Bounds& bounds) {
    return BinaryScan(bytes, bounds).run();
}

}  // namespace plist::detail
