/*
 * Turns a binary list into builder calls by walking its objects depth first from the top one, with
 * a stack of open containers instead of recursion. Each step either closes the innermost container
 * or follows its next reference: scalars and text go to the builder at once, while a container is
 * pushed and its contents follow in later steps. A broken bound, an object it cannot read or a
 * refusal by the builder ends the walk with false. The structure check uses the same size table
 * and UTF-16 conversion, so both agree on what can be read.
 */
#include <cstring>
#include <string>

#include "binary_decode.h"
#include "small_stack.h"

namespace plist::detail {

namespace {

double as_double(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A container being handed over: where its references lie and how far it got.
struct Frame {
    // In a dictionary all key references come first, then as many value references.
    std::size_t refs = 0;      // offset of its first reference
    std::uint64_t count = 0;   // items, or entries
    std::uint64_t taken = 0;   // items or entries handed over so far
    bool dictionary = false;
};

class BinaryDecode {
public:
    BinaryDecode(const BinaryLayout& layout, const Bounds& bounds, Builder& builder)
        : m_layout(layout), m_bounds(bounds), m_builder(builder) {}

    bool run() {
        if (!count(1) || !object(m_layout.top())) return false;
        while (!m_open.empty()) {
            if (!step()) return false;
        }
        return true;
    }

private:
    // Counts references, not distinct objects: one shared by three containers adds three.
    bool count(std::size_t objects) {
        m_objects += objects;
        return m_objects <= m_bounds.max_objects;
    }

    std::uint64_t reference(const Frame& frame, std::uint64_t position) const {
        return m_layout.reference(frame.refs + position * m_layout.ref_size());
    }

    bool step() {
        Frame& top = m_open.back();
        // An empty container gets here on its first step, so its begin call is still paired with
        // an end call.
        if (top.taken == top.count) {
            m_open.pop_back();
            return m_builder.end_container();
        }
        std::uint64_t position = top.taken++;
        if (!top.dictionary) return count(1) && object(reference(top, position));
        // With 3 entries, one-byte references and refs at 20, entry 1 has its key reference at 21
        // and its value reference at 20 + (3 + 1) = 24.
        std::uint64_t value = reference(top, top.count + position);
        // top may not outlive this: object() can grow m_open.
        return count(2) && key(reference(top, position)) && object(value);
    }

    bool key(std::uint64_t index) {
        std::string_view name;
        return text(index, name) && m_builder.key(name);
    }

    // An ASCII string lies in the input as it is; UTF-16 is converted into m_text.
    bool text(std::uint64_t index, std::string_view& out) {
        std::size_t at;
        if (!m_layout.offset(index, at)) return false;
        BinaryType type = BinaryLayout::type(m_layout.marker(at));
        bool utf16 = type == BinaryType::utf16;
        if (!utf16 && type != BinaryType::ascii) return false;
        std::uint64_t units;
        std::size_t start;
        if (!m_layout.span_of(at, utf16 ? 2 : 1, units, start)) return false;
        const std::uint8_t* bytes = m_layout.bytes_at(start);
        if (!utf16) {
            out = std::string_view(reinterpret_cast<const char*>(bytes), std::size_t(units));
            return true;
        }
        // The buffer is reused, so a view of an earlier UTF-16 text ends here; key() and object()
        // pass theirs to the builder before another text is read.
        m_text.clear();
        if (!utf16be_to_utf8(bytes, units, m_text)) return false;
        out = m_text;
        return true;
    }

    // The payload of a fixed-size scalar at `at`, which must end before the table.
    bool fixed(std::size_t at, std::uint8_t marker, std::uint64_t& bits, std::size_t& size) const {
        size = fixed_payload_size(marker);
        if (size == 0 || at + 1 + size > m_layout.objects_end()) return false;
        bits = m_layout.read(at + 1, size);
        return true;
    }

    bool scalar(std::size_t at, std::uint8_t marker) {
        std::uint64_t bits;
        std::size_t size;
        if (!fixed(at, marker, bits, size)) return false;
        switch (BinaryLayout::type(marker)) {
        // One byte 0xFF gives 255, while eight bytes of 0xFF give -1.
        case BinaryType::integer: return m_builder.integer(std::int64_t(bits));  // 8 bytes signed, fewer unsigned
        case BinaryType::real: {
            if (size == 8) return m_builder.real(as_double(bits));
            float single;
            auto narrow = std::uint32_t(bits);
            std::memcpy(&single, &narrow, sizeof single);
            return m_builder.real(double(single));
        }
        case BinaryType::date: return m_builder.date(as_double(bits));
        case BinaryType::uid: return m_builder.uid(bits);
        default: return false;
        }
    }

    bool object(std::uint64_t index) {
        std::size_t at;
        if (!m_layout.offset(index, at)) return false;
        std::uint8_t marker = m_layout.marker(at);
        switch (BinaryLayout::type(marker)) {
        case BinaryType::simple:
            if (marker != 0x08 && marker != 0x09) return false;
            return m_builder.boolean(marker == 0x09);
        case BinaryType::integer:
        case BinaryType::real:
        case BinaryType::date:
        case BinaryType::uid:
            return scalar(at, marker);
        case BinaryType::data: {
            std::uint64_t length;
            std::size_t start;
            if (!m_layout.span_of(at, 1, length, start)) return false;
            return m_builder.data(std::span(m_layout.bytes_at(start), std::size_t(length)));
        }
        case BinaryType::ascii:
        case BinaryType::utf16: {
            std::string_view value;
            return text(index, value) && m_builder.string(value);
        }
        case BinaryType::array:
        case BinaryType::set:
            // open() must come first: it pushes the frame whose count is read here.
            return open(at, false) && m_builder.begin_array(std::size_t(m_open.back().count));
        case BinaryType::dictionary:
            return open(at, true) && m_builder.begin_dictionary(std::size_t(m_open.back().count));
        }
        return false;
    }

    bool open(std::size_t at, bool dictionary) {
        // There is no search for cycles: a container that holds itself would be opened again until
        // this limit stops it.
        if (m_open.size() + 1 > std::size_t(m_bounds.max_depth)) return false;
        Frame frame;
        frame.dictionary = dictionary;
        // An entry takes two references, so the span check covers keys and values together; it
        // also fills in count and refs.
        if (!m_layout.span_of(at, m_layout.ref_size() * (dictionary ? 2 : 1), frame.count, frame.refs)) return false;
        m_open.push_back(frame);
        return true;
    }

    const BinaryLayout& m_layout;
    Bounds m_bounds;
    Builder& m_builder;
    std::size_t m_objects = 0;
    std::string m_text;  // the last UTF-16 text, converted
    SmallStack<Frame, 16> m_open;
};

// The lead byte tells the length and each later byte carries six bits: 0x20AC becomes E2 82 AC.
void append_utf8(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

}  // namespace

// For integers and reals the low nibble is the power of two of the size, so 0x12 has 4 bytes; for
// a Uid it is the size less one, so 0x83 has 4 as well.
std::size_t fixed_payload_size(std::uint8_t marker) {
    std::size_t size_log = marker & 0x0F;
    switch (BinaryLayout::type(marker)) {
    case BinaryType::integer: return size_log <= 3 ? std::size_t(1) << size_log : 0;  // not libplist's 16 bytes
    case BinaryType::real: return size_log == 2 ? 4 : size_log == 3 ? 8 : 0;
    case BinaryType::date: return marker == 0x33 ? 8 : 0;
    case BinaryType::uid: return size_log == 0 || size_log == 1 || size_log == 3 ? size_log + 1 : 0;  // libplist refuses 8
    default: return 0;
    }
}

bool utf16be_to_utf8(const std::uint8_t* text, std::uint64_t units, std::string& out) {
    for (std::uint64_t i = 0; i < units; ++i) {
        std::uint32_t unit = std::uint32_t(text[2 * i]) << 8 | text[2 * i + 1];
        // A valid pair consumes its low half below, so one met here has no high half before it.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // Without this check a high half in last place would make the next read run past the
            // text.
            if (i + 1 == units) return false;
            std::uint32_t low = std::uint32_t(text[2 * i + 2]) << 8 | text[2 * i + 3];
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        append_utf8(unit, out);
    }
    return true;
}

// On false the builder may already have been given part of the list, since values are handed over
// as they are reached.
bool decode_binary(const BinaryLayout& layout, const Bounds& bounds, Builder& builder) {
    return BinaryDecode(layout, bounds, builder).run();
}

}  // namespace plist::detail
