#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "binary_decode.h"
#include "binary_layout.h"
#include "platform/utf8.h"
#include "small_stack.h"
#include "structure_check.h"

namespace plist::detail {

namespace {

// libplist's binary parser spends time on every object in proportion to its depth
// (it searches the path above for cycles), so the depths of all objects are summed
// and bounded too, at this many times max_objects.
constexpr std::uint64_t depth_work_per_object = 16;

// Text and data shared among references are copied for each. The copies may come
// to max_bytes, but to no more than 16 times the list's own size (or a sixteenth
// of max_bytes, if more): a small file must not swell into a large one.
constexpr std::uint64_t swell = 16;


// What the walk knows of an object: of a container, what its tree holds; of a
// string or data, that it was checked (done) and its size. Counts fit 32 bits: the
// bounds never allow more (see reader.cpp).
enum class State : std::uint8_t { unseen, open, done };
struct Reached {
    std::uint32_t objects;     // objects in its tree, itself included
    std::uint32_t depth_work;  // the depths of those objects below it, summed
    std::uint32_t payload;     // bytes of text and data in its tree
    std::uint16_t height;      // containers nested in its tree, itself included
    State state;
};
constexpr std::size_t inline_objects = 128;

// A container on the current path whose references are still to be walked.
struct Pending {
    std::uint64_t index;       // its object index
    std::size_t next;          // offset of its next reference
    std::uint64_t left;        // references not yet walked
    std::uint64_t keys;        // of those, dictionary keys (they come first)
    std::uint64_t objects;     // objects found in its tree so far, itself included
    std::uint64_t depth_work;  // their depths below it, summed
    std::uint64_t payload;     // bytes of text and data among them
    std::uint16_t height;      // nesting found in its tree so far, itself included
};

// Walks the references depth first with an explicit stack no deeper than the
// nesting allowed. A writer may share equal containers; libplist expands every
// reference into a copy, so a container reached again once done is not walked
// again but counted with its recorded object count and height.
class BinaryScan {
public:
    explicit BinaryScan(const Bounds& bounds)
        : m_bounds(bounds),
          m_max_work(std::min<std::uint64_t>(bounds.max_objects * depth_work_per_object,
                                             std::numeric_limits<std::uint32_t>::max())) {}

    // Whether every object reached is one decode_binary() reads (binary_decode.h).
    bool decodable() const { return m_decodable; }

    bool run(std::span<const std::uint8_t> bytes) {
        if (!m_layout.open(bytes)) return false;
        m_max_payload = std::min<std::uint64_t>(m_bounds.max_bytes,
                                                std::max<std::uint64_t>(swell * bytes.size(), m_bounds.max_bytes / swell));
        std::uint64_t count = m_layout.object_count();
        if (count <= inline_objects) {
            m_reached = m_inline_reached.data();
        } else {
            m_spilled_reached.resize(count);
            m_reached = m_spilled_reached.data();
        }
        std::fill_n(m_reached, count, Reached{0, 0, 0, 0, State::unseen});
        if (!reach(m_layout.top(), false)) return false;
        while (!m_pending.empty()) {
            if (!step()) return false;
        }
        return true;
    }

private:
    // Takes in the object at index, referenced from the innermost pending container
    // (none for the top object). A scalar or a done container adds what it holds at
    // once; an unseen container joins the walk.
    bool reach(std::uint64_t index, bool is_key) {
        std::size_t at;
        if (!m_layout.offset(index, at)) return false;
        std::uint8_t marker = m_layout.marker(at);
        if (!BinaryLayout::is_container(marker)) {
            std::uint64_t payload;
            return scalar(index, at, marker, is_key, payload) && add(1, 0, payload, 0);
        }
        if (is_key) return false;
        Reached& seen = m_reached[index];
        if (seen.state == State::open) return false;  // a cycle
        if (seen.state == State::done) return add(seen.objects, seen.depth_work, seen.payload, seen.height);
        if (m_pending.size() + 1 > std::size_t(m_bounds.max_depth)) return false;
        bool dictionary = BinaryLayout::type(marker) == BinaryType::dictionary;
        std::uint64_t count;
        std::size_t start;
        // A dictionary holds its keys' references, then its values'.
        if (!m_layout.span_of(at, m_layout.ref_size() * (dictionary ? 2 : 1), count, start)) return false;
        seen.state = State::open;
        m_pending.push_back(Pending{index, start, dictionary ? 2 * count : count, dictionary ? count : 0, 1, 0, 0, 1});
        return true;
    }

    // Adds a whole subtree to the innermost pending container, one level below it.
    // Partial counts never exceed the final ones, so each is checked at once.
    bool add(std::uint64_t objects, std::uint64_t depth_work, std::uint64_t payload, std::uint16_t height) {
        if (m_pending.size() + height > std::size_t(m_bounds.max_depth)) return false;
        if (objects > m_bounds.max_objects || depth_work > m_max_work || payload > m_max_payload) return false;
        if (m_pending.empty()) return true;
        Pending& parent = m_pending.back();
        parent.objects += objects;
        parent.depth_work += depth_work + objects;
        parent.payload += payload;
        if (parent.objects > m_bounds.max_objects || parent.depth_work > m_max_work ||
            parent.payload > m_max_payload) {
            return false;
        }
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
            seen.depth_work = std::uint32_t(finished.depth_work);
            seen.payload = std::uint32_t(finished.payload);
            seen.height = finished.height;
            return add(finished.objects, finished.depth_work, finished.payload, finished.height);
        }
        std::uint64_t index = m_layout.reference(top.next);
        top.next += m_layout.ref_size();
        --top.left;
        bool is_key = top.keys > 0;
        if (is_key) --top.keys;
        // Most references are to scalars: counted here, checked against the bounds
        // when their container is done (partial counts only grow).
        std::size_t at;
        if (!m_layout.offset(index, at)) return false;
        std::uint8_t marker = m_layout.marker(at);
        if (!BinaryLayout::is_container(marker)) {
            std::uint64_t payload;
            if (!scalar(index, at, marker, is_key, payload)) return false;
            ++top.objects;
            ++top.depth_work;
            top.payload += payload;
            return true;
        }
        return is_key ? false : reach(index, false);
    }

    // A scalar object: strings must be plain, keys must be strings. payload is set
    // to the bytes its text or data will take once read (a UTF-16 unit takes up to
    // three in UTF-8).
    bool scalar(std::uint64_t index, std::size_t at, std::uint8_t marker, bool is_key, std::uint64_t& payload) {
        payload = 0;
        BinaryType type = BinaryLayout::type(marker);
        bool text = type == BinaryType::ascii || type == BinaryType::utf16;
        if (!text) {
            if (is_key) return false;  // keys are strings
            if (type != BinaryType::data) {
                if (m_decodable) m_decodable = decodable_fixed(at, marker);
                return true;
            }
        }
        // Shared text and data (keys are shared) are checked once.
        Reached& seen = m_reached[index];
        if (seen.state == State::done) {
            payload = seen.payload;
            return true;
        }
        std::uint64_t count;
        std::size_t start;
        std::uint64_t unit = type == BinaryType::utf16 ? 2 : 1;
        if (!m_layout.span_of(at, unit, count, start)) return false;
        if (text && !plain_string(start, count, unit)) return false;
        if (text && m_decodable) m_decodable = decodable_text(start, count, unit);
        payload = type == BinaryType::utf16 ? 3 * count : count;
        if (payload > m_max_payload) return false;
        seen.state = State::done;
        seen.payload = std::uint32_t(payload);
        return true;
    }

    // Free of NUL characters: libplist would cut such a string short, and it stops
    // on an assertion when it hands out such a key.
    bool plain_string(std::size_t start, std::uint64_t count, std::uint64_t unit) const {
        const std::uint8_t* text = m_layout.bytes_at(start);
        if (unit == 1) return !std::memchr(text, 0, std::size_t(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            if (text[2 * i] == 0 && text[2 * i + 1] == 0) return false;
        }
        return true;
    }

    // A scalar of fixed size that decode_binary() reads as libplist would, lying
    // before the offset table.
    bool decodable_fixed(std::size_t at, std::uint8_t marker) const {
        if (BinaryLayout::type(marker) == BinaryType::simple) return marker == 0x08 || marker == 0x09;
        std::size_t size = fixed_payload_size(marker);
        return size > 0 && at + 1 + size <= m_layout.objects_end();
    }

    // Text that converts to UTF-8 without loss: well-formed UTF-8 in an ASCII
    // object (libplist copies its bytes as they are), paired surrogates in UTF-16.
    // (libplist refuses an empty UTF-16 string; it still decides those.)
    bool decodable_text(std::size_t start, std::uint64_t count, std::uint64_t unit) {
        const std::uint8_t* text = m_layout.bytes_at(start);
        if (unit == 1) return platform::is_valid_utf8(std::string_view(reinterpret_cast<const char*>(text), count));
        if (count == 0) return false;
        m_scratch.clear();
        return utf16be_to_utf8(text, count, m_scratch);
    }

    Bounds m_bounds;
    bool m_decodable = true;
    std::string m_scratch;
    std::uint64_t m_max_work;
    std::uint64_t m_max_payload = 0;
    BinaryLayout m_layout;
    std::array<Reached, inline_objects> m_inline_reached;  // filled as far as the object count
    std::vector<Reached> m_spilled_reached;
    Reached* m_reached = nullptr;
    SmallStack<Pending, 16> m_pending;
};

}  // namespace

bool binary_structure_fits(std::span<const std::uint8_t> bytes, const Bounds& bounds, bool& decodable) {
    BinaryScan scan(bounds);
    bool fits = scan.run(bytes);
    decodable = fits && scan.decodable();
    return fits;
}

}  // namespace plist::detail
