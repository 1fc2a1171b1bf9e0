#include <array>
#include <cstring>
#include <string_view>

#include "small_stack.h"
#include "structure_check.h"

namespace plist::detail {

namespace {

// Character classes by table: the scan runs over every tag of every list read.
constexpr unsigned char name_start = 1, name_char = 2, space = 4;
constexpr std::array<unsigned char, 256> char_classes = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = name_start | name_char;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = name_start | name_char;
    for (int c = '0'; c <= '9'; ++c) classes[c] = name_char;
    classes['_'] = classes[':'] = name_start | name_char;
    classes['-'] = classes['.'] = name_char;
    classes[' '] = classes['\t'] = classes['\n'] = classes['\r'] = space;
    return classes;
}();

bool is(char c, unsigned char which) { return char_classes[static_cast<unsigned char>(c)] & which; }
bool is_space(char c) { return is(c, space); }

// Elements whose content is text; only there does libplist read CDATA as text.
bool holds_text(std::string_view name) {
    return name == "key" || name == "string" || name == "data" || name == "date" || name == "integer" ||
           name == "real";
}

bool starts_with(const char* p, const char* end, std::string_view prefix) {
    return std::size_t(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

const char* find(const char* p, const char* end, std::string_view needle) {
    std::string_view rest(p, std::size_t(end - p));
    std::size_t at = rest.find(needle);
    return at == std::string_view::npos ? nullptr : p + at;
}

// The end ('>') of a tag or declaration whose inside starts at p, or nullptr when
// libplist and this scan could disagree about it: libplist honours double quotes
// there, so a '>' inside quotes would end the tag elsewhere for it.
const char* plain_tag_end(const char* p, const char* end) {
    unsigned doubles = 0, singles = 0;
    for (; p < end; ++p) {
        char c = *p;
        if (c == '>') return (doubles | singles) & 1 ? nullptr : p;
        if (c == '<') return nullptr;
        doubles += c == '"';
        singles += c == '\'';
    }
    return nullptr;
}

class XmlScan {
public:
    XmlScan(std::string_view text, const Bounds& bounds)
        : m_end(text.data() + text.size()),
          m_max_open(std::size_t(bounds.max_depth) + 2),
          m_max_elements(bounds.max_objects + 1) {}

    bool run(const char* p) {
        while (true) {
            p = static_cast<const char*>(std::memchr(p, '<', std::size_t(m_end - p)));
            if (!p) break;
            p = markup(p);
            if (!p) return false;
        }
        return m_open.empty() && m_elements > 0;
    }

private:
    // Consumes the markup at p ('<'); answers where it ends, or nullptr to refuse.
    const char* markup(const char* p) {
        if (m_end - p < 2) return nullptr;
        switch (p[1]) {
        case '!':
            if (starts_with(p, m_end, "<!--")) {
                // "<!-->" and "<!--->" read differently by different parsers.
                if (starts_with(p, m_end, "<!-->") || starts_with(p, m_end, "<!--->")) return nullptr;
                return after(p + 4, "-->");
            }
            if (starts_with(p, m_end, "<![CDATA[")) {
                if (m_open.empty() || !holds_text(m_open.back())) return nullptr;
                return after(p + 9, "]]>");
            }
            if (starts_with(p, m_end, "<!DOCTYPE")) {
                const char* close = plain_tag_end(p + 9, m_end);
                if (!close || std::memchr(p, '[', std::size_t(close - p))) return nullptr;  // no internal subset
                return close + 1;
            }
            return nullptr;
        case '?': {
            if (m_end - p < 3 || p[2] == '>') return nullptr;
            const char* close = find(p + 2, m_end, "?>");
            if (!close || std::memchr(p + 1, '<', std::size_t(close - p - 1))) return nullptr;
            return close + 2;
        }
        case '/':
            return close_tag(p);
        default:
            return open_tag(p);
        }
    }

    const char* after(const char* from, std::string_view terminator) const {
        const char* at = find(from, m_end, terminator);
        return at ? at + terminator.size() : nullptr;
    }

    const char* name_end(const char* p) const {
        if (p >= m_end || !is(*p, name_start)) return nullptr;
        ++p;
        while (p < m_end && is(*p, name_char)) ++p;
        return p;
    }

    const char* open_tag(const char* p) {
        const char* name = p + 1;
        const char* end_of_name = name_end(name);
        if (!end_of_name || end_of_name >= m_end) return nullptr;
        char next = *end_of_name;
        if (!is_space(next) && next != '/' && next != '>') return nullptr;
        const char* close = next == '>' ? end_of_name : plain_tag_end(end_of_name, m_end);
        if (!close) return nullptr;
        if (++m_elements > m_max_elements) return nullptr;
        // An element counts at its own depth even when it closes itself at once.
        if (m_open.size() + 1 > m_max_open) return nullptr;
        if (close[-1] != '/') m_open.push_back(std::string_view(name, std::size_t(end_of_name - name)));
        return close + 1;
    }

    // Must close the innermost open element, by its very name.
    const char* close_tag(const char* p) {
        if (m_open.empty()) return nullptr;
        std::string_view open = m_open.back();
        const char* name = p + 2;
        if (std::size_t(m_end - name) < open.size()) return nullptr;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (name[i] != open[i]) return nullptr;
        }
        const char* close = name + open.size();
        while (close < m_end && is_space(*close)) ++close;
        if (close >= m_end || *close != '>') return nullptr;
        m_open.pop_back();
        return close + 1;
    }

    const char* m_end;
    std::size_t m_max_open;
    std::size_t m_max_elements;
    std::size_t m_elements = 0;
    // Names of the open elements.
    SmallStack<std::string_view, 32> m_open;
};

}  // namespace

bool xml_structure_fits(std::span<const std::uint8_t> bytes, const Bounds& bounds) {
    if (bytes.empty()) return false;
    auto text = reinterpret_cast<const char*>(bytes.data());
    if (std::memchr(text, '\0', bytes.size())) return false;
    XmlScan scan(std::string_view(text, bytes.size()), bounds);
    return scan.run(text);
}

}  // namespace plist::detail
