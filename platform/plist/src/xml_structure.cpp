#include <cstring>
#include <string_view>
#include <vector>

#include "structure_check.h"

namespace plist::detail {

namespace {

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Elements whose content is text; only there does libplist read CDATA as text.
bool holds_text(std::string_view name) {
    return name == "key" || name == "string" || name == "data" || name == "date" || name == "integer" ||
           name == "real";
}

// A tag's inside (between its name and the first '>') that libplist and this scan
// cannot disagree about: libplist honours double quotes there, so a '>' inside
// quotes would end the tag elsewhere for it.
bool plain_tag_body(std::string_view body) {
    std::size_t doubles = 0, singles = 0;
    for (char c : body) {
        if (c == '<') return false;
        doubles += c == '"';
        singles += c == '\'';
    }
    return doubles % 2 == 0 && singles % 2 == 0;
}

class XmlScan {
public:
    XmlScan(std::string_view text, const Bounds& bounds)
        : m_text(text),
          m_max_open(std::size_t(bounds.max_depth) + 2),
          m_max_elements(bounds.max_objects + 1) {}

    bool run() {
        if (m_text.empty() || std::memchr(m_text.data(), '\0', m_text.size())) return false;
        m_open.reserve(16);
        std::size_t pos = 0;
        while (true) {
            pos = m_text.find('<', pos);
            if (pos == std::string_view::npos) break;
            pos = markup(pos);
            if (pos == std::string_view::npos) return false;
        }
        return m_open.empty() && m_elements > 0;
    }

private:
    // Consumes the markup at pos ('<'); answers the position after it, or npos to refuse.
    std::size_t markup(std::size_t pos) {
        std::string_view rest = m_text.substr(pos);
        if (rest.size() < 2) return npos;
        switch (rest[1]) {
        case '!':
            if (rest.starts_with("<!--")) {
                // "<!-->" and "<!--->" read differently by different parsers.
                if (rest.starts_with("<!-->") || rest.starts_with("<!--->")) return npos;
                return after(pos + 4, "-->");
            }
            if (rest.starts_with("<![CDATA[")) {
                if (m_open.empty() || !holds_text(m_open.back())) return npos;
                return after(pos + 9, "]]>");
            }
            if (rest.starts_with("<!DOCTYPE")) {
                std::size_t end = m_text.find('>', pos);
                if (end == npos) return npos;
                std::string_view body = m_text.substr(pos + 9, end - pos - 9);
                if (body.find('[') != npos || !plain_tag_body(body)) return npos;
                return end + 1;
            }
            return npos;
        case '?': {
            if (rest.size() < 3 || rest[2] == '>') return npos;
            std::size_t end = m_text.find("?>", pos + 2);
            if (end == npos) return npos;
            if (m_text.substr(pos + 2, end - pos - 2).find('<') != npos) return npos;
            return end + 2;
        }
        case '/':
            return close_tag(pos);
        default:
            return open_tag(pos);
        }
    }

    std::size_t after(std::size_t from, std::string_view terminator) const {
        std::size_t end = m_text.find(terminator, from);
        return end == npos ? npos : end + terminator.size();
    }

    std::size_t name_end(std::size_t from) const {
        if (from >= m_text.size() || !is_name_start(m_text[from])) return npos;
        std::size_t end = from + 1;
        while (end < m_text.size() && is_name_char(m_text[end])) ++end;
        return end;
    }

    std::size_t open_tag(std::size_t pos) {
        std::size_t end_of_name = name_end(pos + 1);
        if (end_of_name == npos || end_of_name >= m_text.size()) return npos;
        char next = m_text[end_of_name];
        if (!is_space(next) && next != '/' && next != '>') return npos;
        std::size_t close = m_text.find('>', end_of_name);
        if (close == npos) return npos;
        if (!plain_tag_body(m_text.substr(end_of_name, close - end_of_name))) return npos;
        if (++m_elements > m_max_elements) return npos;
        // An element counts at its own depth even when it closes itself at once.
        if (m_open.size() + 1 > m_max_open) return npos;
        if (m_text[close - 1] != '/') m_open.push_back(m_text.substr(pos + 1, end_of_name - pos - 1));
        return close + 1;
    }

    std::size_t close_tag(std::size_t pos) {
        std::size_t end_of_name = name_end(pos + 2);
        if (end_of_name == npos) return npos;
        std::size_t close = end_of_name;
        while (close < m_text.size() && is_space(m_text[close])) ++close;
        if (close >= m_text.size() || m_text[close] != '>') return npos;
        if (m_open.empty() || m_open.back() != m_text.substr(pos + 2, end_of_name - pos - 2)) return npos;
        m_open.pop_back();
        return close + 1;
    }

    static constexpr std::size_t npos = std::string_view::npos;

    std::string_view m_text;
    std::size_t m_max_open;
    std::size_t m_max_elements;
    std::size_t m_elements = 0;
    std::vector<std::string_view> m_open;
};

}  // namespace

bool xml_structure_fits(std::span<const std::uint8_t> bytes, const Bounds& bounds) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return XmlScan(text, bounds).run();
}

}  // namespace plist::detail
