/*
 * Writes a Value as an XML property list, indented with tabs. XmlWriter keeps the output text and
 * an explicit stack of open containers: value() writes a scalar whole or pushes a container, and
 * step() writes the next child of the innermost one or closes it. Any failure, such as text that
 * XML cannot carry or nesting beyond depth_ceiling, abandons the whole output, and the result is
 * an empty string.
 */
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "civil_date.h"
#include "platform/utf8.h"
#include "plist/plist.h"

namespace plist {

namespace {

constexpr std::string_view xml_header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
constexpr std::string_view xml_footer = "</plist>\n";
constexpr std::string_view uid_key = "CF$UID";

// libplist reads four-digit years only.
constexpr std::int64_t earliest_unix = -62135596800;  // 0001-01-01T00:00:00Z
constexpr std::int64_t latest_unix = 253402300799;    // 9999-12-31T23:59:59Z

const char base64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes make four characters of six bits each, and a shorter rest is padded with '='. The
// single byte 0x4D becomes 0x4D0000, whose top two groups are 19 and 16, so the output is "TQ==".
void append_base64(std::string& out, const Data& bytes) {
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += base64_alphabet[(n >> 18) & 63];
        out += base64_alphabet[(n >> 12) & 63];
        out += base64_alphabet[(n >> 6) & 63];
        out += base64_alphabet[n & 63];
    }
    std::size_t left = bytes.size() - i;
    if (left == 0) return;
    std::uint32_t n = std::uint32_t(bytes[i]) << 16;
    if (left == 2) n |= std::uint32_t(bytes[i + 1]) << 8;
    out += base64_alphabet[(n >> 18) & 63];
    out += base64_alphabet[(n >> 12) & 63];
    out += left == 2 ? base64_alphabet[(n >> 6) & 63] : '=';
    out += '=';
}

void append_date(std::string& out, double seconds_since_2001) {
    // Fractions round down, also before 2001: -0.5 gives 2000-12-31T23:59:59Z.
    double unix_seconds = std::floor(seconds_since_2001) + double(detail::seconds_1970_to_2001);
    std::int64_t t;
    // The range is tested on the double, because converting NaN or an out-of-range double to an
    // integer is undefined. Dates outside the range are written as its nearest end.
    if (!(unix_seconds >= double(earliest_unix))) {
        t = earliest_unix;  // also NaN
    } else if (unix_seconds > double(latest_unix)) {
        t = latest_unix;
    } else {
        t = std::int64_t(unix_seconds);
    }
    // Plain division rounds towards zero, which would put times before 1970 on the wrong day. For
    // t = -1 this gives day -1 and second 86399, which is 1969-12-31T23:59:59Z.
    std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    std::int64_t second_of_day = t - days * 86400;
    std::int64_t year;
    unsigned month, day;
    detail::civil_from_days(days, year, month, day);
    unsigned seconds = unsigned(second_of_day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02uZ", int(year), month, day, seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    out += text;
}

void append_real(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += value > 0 ? "+infinity" : "-infinity";
    } else {
        char text[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double. It adds no terminating NUL, hence the append up to result.ptr.
        auto result = std::to_chars(text, text + sizeof text, value);
        out.append(text, result.ptr);
    }
}

template <typename Number>
void append_number(std::string& out, Number value) {
    // The longest 64-bit numbers, -9223372036854775808 and 18446744073709551615, take 20
    // characters, so to_chars has room enough.
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// Text content; false when it holds a NUL, which XML cannot carry, or is not
// UTF-8, which the readers refuse.
bool append_text(std::string& out, std::string_view text) {
    // The whole text is checked first, so the loop can copy byte by byte: the bytes of a
    // multi-byte character are all above 0x7F and match none of the cases.
    if (!platform::is_valid_utf8(text)) return false;
    for (char c : text) {
        switch (c) {
        case '\0': return false;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return true;
}

class XmlWriter {
public:
    // Good for one call, since the finished text is moved out. A successful result holds at least
    // the header and footer, so an empty string can stand for failure.
    std::string run(const Value& root) {
        m_out.reserve(256);
        m_out += xml_header;
        if (!value(root)) return {};
        while (!m_open.empty()) {
            if (!step()) return {};
        }
        m_out += xml_footer;
        return std::move(m_out);
    }

private:
    struct Open {
        // Points into the caller's tree, which must stay unchanged until run() returns.
        const Value* container;
        std::size_t next;
    };

    void indent(std::size_t depth) { m_out.append(depth, '\t'); }

    // Does one piece of work on the innermost container: its next child or its closing tag. An
    // array of two integers takes three steps, the third of which closes it.
    bool step() {
        Open& top = m_open.back();
        std::size_t depth = m_open.size();
        if (auto items = top.container->as_array()) {
            if (top.next == items->size()) return close("</array>\n");
            // The index is advanced before value() is called, because opening a nested container
            // pushes to m_open and can invalidate top.
            const Value& item = (*items)[top.next++];
            indent(depth);
            return value(item);
        }
        const Dictionary& entries = *top.container->as_dictionary();
        if (top.next == entries.size()) return close("</dict>\n");
        const Entry& entry = entries[top.next++];
        indent(depth);
        m_out += "<key>";
        if (!append_text(m_out, entry.key)) return false;
        m_out += "</key>\n";
        indent(depth);
        return value(entry.value);
    }

    bool close(std::string_view tag) {
        // Popping first makes the remaining size the depth of the container's own line, so the
        // closing tag lines up with the opening one.
        m_open.pop_back();
        indent(m_open.size());
        m_out += tag;
        return true;
    }

    // Writes a scalar whole, or opens a container for step() to fill.
    bool value(const Value& v) {
        // The caller has already indented the line, and each case ends it with a newline. False
        // can leave half an element in m_out, which run() then discards.
        switch (v.kind()) {
        case Kind::Boolean:
            m_out += *v.as_bool() ? "<true/>\n" : "<false/>\n";
            return true;
        case Kind::Integer:
            m_out += "<integer>";
            // An empty as_int64() means that the integer is above the signed range, so as_uint64()
            // is sure to hold it.
            if (auto i = v.as_int64()) {
                append_number(m_out, *i);
            } else {
                append_number(m_out, *v.as_uint64());
            }
            m_out += "</integer>\n";
            return true;
        case Kind::Real:
            m_out += "<real>";
            append_real(m_out, *v.as_real());
            m_out += "</real>\n";
            return true;
        case Kind::String:
            m_out += "<string>";
            if (!append_text(m_out, *v.as_string())) return false;
            m_out += "</string>\n";
            return true;
        case Kind::Date:
            m_out += "<date>";
            append_date(m_out, *v.as_date());
            m_out += "</date>\n";
            return true;
        case Kind::Data:
            m_out += "<data>";
            append_base64(m_out, *v.as_data());
            m_out += "</data>\n";
            return true;
        case Kind::Uid: {
            // A Uid is written as a dictionary with the single key CF$UID, the form convert_tree
            // takes for a Uid in XML. It is finished here without going on the stack, so its inner
            // lines are indented by hand.
            std::size_t depth = m_open.size();
            m_out += "<dict>\n";
            indent(depth + 1);
            m_out += "<key>";
            m_out += uid_key;
            m_out += "</key>\n";
            indent(depth + 1);
            m_out += "<integer>";
            append_number(m_out, *v.as_uid());
            m_out += "</integer>\n";
            indent(depth);
            m_out += "</dict>\n";
            return true;
        }
        case Kind::Array:
            // The size plus one is the depth this container would have, held to the same ceiling
            // that the readers clamp max_depth to. An empty container is tested too, although it
            // is not pushed.
            if (m_open.size() + 1 > std::size_t(depth_ceiling)) return false;
            if (v.as_array()->empty()) {
                m_out += "<array/>\n";
                return true;
            }
            m_out += "<array>\n";
            return open(v);
        case Kind::Dictionary:
            if (m_open.size() + 1 > std::size_t(depth_ceiling)) return false;
            if (v.as_dictionary()->empty()) {
                m_out += "<dict/>\n";
                return true;
            }
            m_out += "<dict>\n";
            return open(v);
        }
        return false;
    }

    bool open(const Value& container) {
        m_open.push_back(Open{&container, 0});
        return true;
    }

    std::string m_out;
    std::vector<Open> m_open;
};

}  // namespace

std::string to_xml(const Value& value) { return XmlWriter().run(value); }

}  // namespace plist
