/*
 * Parses a plain XML list in two passes. The first moves a cursor through the text once, recording
 * each element as an event and keeping a stack of open containers, whose begin events collect
 * their element counts. The second feeds the events to the builder in order. The split lets a
 * container's count be handed over at its beginning, although it is settled only at its end.
 * Recorded text stays a view into the input, with entities replaced only in the second pass. A
 * refusal in the first pass leaves the builder untouched.
 */
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/utf8.h"
#include "small_stack.h"
#include "xml_decode.h"

namespace plist::detail {

namespace {

// The list is read once into events, and only a list read to its end without
// doubt is handed over: a builder must not be given part of one that libplist
// is then asked about.
struct Event {
    enum Type : std::uint8_t { boolean, integer, real, string, key, begin_array, begin_dictionary, end };
    Type type;
    bool escaped;                // text holds named entities
    // Kept in its source spelling as a view into the input, so the input must outlive the events.
    std::string_view text;       // of a string or key
    std::int64_t integer_value;  // also a Boolean, or a container's element count
    double real_value;
};

// An open dictionary or array during the first pass. It refers to its begin event by index, which
// stays good while the event list grows.
struct Container {
    std::size_t begin = 0;    // its begin event
    bool dictionary = false;
    bool value_next = false;  // a dictionary's key was read, its value not yet
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "&amp;" and its kin; any other '&' declines.
bool named_entity(std::string_view text, std::size_t at, char& replacement, std::size_t& length) {
    // The outputs are set only on a match, so a caller may read them only after a true answer.
    static constexpr struct {
        std::string_view name;
        char replacement;
    } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& entity : entities) {
        // substr clamps at the end of the text, so a cut-off "&am" simply compares unequal. It
        // does require that `at` is not past the end.
        if (text.substr(at, entity.name.size()) == entity.name) {
            replacement = entity.replacement;
            length = entity.name.size();
            return true;
        }
    }
    return false;
}

// A decimal integer as writers print one: an optional minus, no leading zeros,
// at most 18 digits, so it fits without a check.
bool plain_integer(std::string_view text, std::int64_t& value) {
    // The minus is not counted: "-42" has 2 digits, while "" and "-" have 0 and are refused.
    std::size_t digits = text.size() - (!text.empty() && text[0] == '-');
    if (digits == 0 || digits > 18) return false;
    std::string_view number = text.substr(text.size() - digits);
    // "0" and "-0" pass and both give 0; "042" and "-042" are refused.
    if (number.size() > 1 && number[0] == '0') return false;
    std::int64_t magnitude = 0;
    for (char c : number) {
        if (!is_digit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
    }
    value = text[0] == '-' ? -magnitude : magnitude;
    return true;
}

// A finite decimal real: digits, an optional fraction and exponent.
bool plain_real(std::string_view text, double& value) {
    // The shape is checked by hand first because from_chars alone would also take "inf", "nan",
    // "5." and ".5". Here digits are required before the point, after it and in an exponent.
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    std::size_t first = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == first) return false;
    if (i < text.size() && text[i] == '.') {
        std::size_t fraction = ++i;
        while (i < text.size() && is_digit(text[i])) ++i;
        if (i == fraction) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        if (i == exponent) return false;
    }
    if (i != text.size()) return false;
    // A well-shaped number can still be out of range for a double: "1e999" reports an error here
    // and is refused.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Attributes as writers put them in the XML declaration and the plist element:
// whitespace, a name, '=', a quoted value without markup or entities.
bool plain_attributes(const char* p, const char* end) {
    while (true) {
        const char* before = p;
        while (p < end && is_space(*p)) ++p;
        // Reached with or without trailing whitespace, so an empty attribute list is accepted.
        if (p == end) return true;
        // Each attribute needs whitespace before it. This also stops a longer name from passing as
        // the element's own: after "<?xml", the rest of "<?xml-stylesheet" fails here.
        if (p == before) return false;
        const char* name = p;
        while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '_' || *p == ':')) ++p;
        // The comparison steps over the '=', so the last test makes sure a character is left to be
        // the opening quote.
        if (p == name || p == end || *p++ != '=' || p == end) return false;
        char quote = *p++;
        if (quote != '"' && quote != '\'') return false;
        const char* value_end = static_cast<const char*>(std::memchr(p, quote, std::size_t(end - p)));
        if (!value_end) return false;
        for (; p < value_end; ++p) {
            if (*p == '<' || *p == '>' || *p == '&') return false;
        }
        ++p;
    }
}

// Holds the cursor, the events and the open containers of one list. read() must succeed before
// replay() is called, and it runs once per instance because nothing is reset.
class PlainXml {
public:
    PlainXml(std::string_view text, const Bounds& bounds)
        : m_p(text.data()), m_end(text.data() + text.size()), m_bounds(bounds) {}

    bool read() {
        skip_space();
        if (take("<?xml")) {
            const char* attributes = m_p;
            // skip_past left the cursor just behind "?>", so stepping back 2 ends the attributes
            // before it.
            if (!skip_past("?>") || !plain_attributes(attributes, m_p - 2)) return false;
            skip_space();
        }
        if (take("<!DOCTYPE")) {
            // The first '>' is the declaration's end because the structure check has refused a
            // DOCTYPE with a '>' inside quotes or with an internal subset.
            if (!skip_past(">")) return false;
            skip_space();
        }
        if (!take("<plist") || m_p == m_end || (*m_p != '>' && !is_space(*m_p))) return false;
        const char* close = static_cast<const char*>(std::memchr(m_p, '>', std::size_t(m_end - m_p)));
        // Looking one character back stays inside the text, as "<plist" was just consumed. A
        // self-closed plist element has no value and is refused.
        if (!close || close[-1] == '/' || !plain_attributes(m_p, close)) return false;
        m_p = close + 1;
        // A scalar root leaves no container open and the loop is skipped. A container root stays
        // open, and the loop reads one item per turn until its end tag empties the stack.
        if (!value()) return false;
        while (!m_open.empty()) {
            if (!value()) return false;
        }
        skip_space();
        if (!take("</plist>")) return false;
        skip_space();
        return m_p == m_end;
    }

    bool replay(Builder& builder) {
        // One buffer serves all escaped texts, so a view handed to the builder holds only until
        // the next escaped string or key.
        std::string unescaped;
        for (std::size_t i = 0; i < m_events.size(); ++i) {
            const Event& event = m_events.at(i);
            bool ok = false;
            switch (event.type) {
            case Event::boolean: ok = builder.boolean(event.integer_value != 0); break;
            case Event::integer: ok = builder.integer(event.integer_value); break;
            case Event::real: ok = builder.real(event.real_value); break;
            case Event::string: ok = builder.string(text_of(event, unescaped)); break;
            case Event::key: ok = builder.key(text_of(event, unescaped)); break;
            case Event::begin_array: ok = builder.begin_array(std::size_t(event.integer_value)); break;
            case Event::begin_dictionary: ok = builder.begin_dictionary(std::size_t(event.integer_value)); break;
            case Event::end: ok = builder.end_container(); break;
            }
            if (!ok) return false;
        }
        return true;
    }

private:
    static std::string_view text_of(const Event& event, std::string& unescaped) {
        // Text without entities is passed on directly from the input, with no copy.
        if (!event.escaped) return event.text;
        unescaped.clear();
        for (std::size_t i = 0; i < event.text.size();) {
            char replacement;
            std::size_t length;
            if (event.text[i] == '&' && named_entity(event.text, i, replacement, length)) {
                unescaped += replacement;
                // Skipping the whole entity keeps its replacement from being read again:
                // "&amp;lt;" becomes "&lt;", not "<".
                i += length;
            } else {
                unescaped += event.text[i++];
            }
        }
        return unescaped;
    }

    void skip_space() {
        while (m_p < m_end && is_space(*m_p)) ++m_p;
    }

    // Moves the cursor only on a match, so callers can try one literal after another from the same
    // place.
    bool take(std::string_view literal) {
        if (std::size_t(m_end - m_p) < literal.size() || std::memcmp(m_p, literal.data(), literal.size()) != 0)
            return false;
        m_p += literal.size();
        return true;
    }

    bool skip_past(std::string_view literal) {
        std::string_view rest(m_p, std::size_t(m_end - m_p));
        std::size_t at = rest.find(literal);
        if (at == std::string_view::npos) return false;
        m_p += at + literal.size();
        return true;
    }

    // The text up to the next '<', which must be `close`.
    bool text_until(std::string_view close, std::string_view& text, bool& escaped) {
        const char* start = m_p;
        const char* stop = static_cast<const char*>(std::memchr(m_p, '<', std::size_t(m_end - m_p)));
        if (!stop) return false;
        text = std::string_view(start, std::size_t(stop - start));
        m_p = stop;
        if (!take(close)) return false;
        escaped = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // XML parsers turn a carriage return into a line feed, which a view into the input
            // could not show.
            if (c == '\r' || c == '>') return false;
            if (c == '&') {
                char replacement;
                std::size_t length;
                if (!named_entity(text, i, replacement, length)) return false;
                escaped = true;
            }
        }
        return platform::is_valid_utf8(text);
    }

    // Keys are counted as well as values: a dictionary with one scalar entry uses 3 of
    // max_objects. A repeated key counts each time.
    bool counted(std::size_t objects) {
        m_objects += objects;
        return m_objects <= m_bounds.max_objects;
    }

    void emit(Event event) {
        // Adds the element to its parent's count before recording it. An array of two Booleans
        // ends up with 2 in its begin event. Keys and end events bypass this, so a dictionary's
        // count is its number of key and value pairs as written.
        if (!m_open.empty()) ++m_events.at(m_open.back().begin).integer_value;
        m_events.push_back(event);
    }

    // The next element inside the innermost container (or the root): a value, a
    // key, or the container's end.
    bool value() {
        skip_space();
        if (!m_open.empty()) {
            Container& top = m_open.back();
            // Only the "</" is consumed here; close() expects the rest of the tag. With no
            // container open this is skipped, so a plist element without a value is refused below.
            if (take("</")) return close(top);
            if (top.dictionary && !top.value_next) return key(top);
            // Cleared before the value is read, while `top` is still the innermost container; a
            // nested container would be pushed above it.
            top.value_next = false;
        }
        if (!counted(1)) return false;
        // Tags must match to the letter. "<string >" or "<string/>" matches nothing and falls
        // through to the refusal, whereas "<string></string>" gives an empty string.
        if (take("<string>")) return text_value(Event::string, "</string>");
        if (take("<integer>")) return number(false);
        if (take("<real>")) return number(true);
        if (take("<true/>")) return scalar({Event::boolean, false, {}, 1, 0});
        if (take("<false/>")) return scalar({Event::boolean, false, {}, 0, 0});
        if (take("<dict>")) return open(true);
        if (take("<array>")) return open(false);
        if (take("<dict/>")) return open(true) && end_of();
        if (take("<array/>")) return open(false) && end_of();
        return false;
    }

    bool scalar(Event event) {
        emit(event);
        return true;
    }

    bool text_value(Event::Type type, std::string_view close) {
        Event event{type, false, {}, 0, 0};
        if (!text_until(close, event.text, event.escaped)) return false;
        if (type == Event::key) {
            m_events.push_back(event);  // a key is no element of its own
            return true;
        }
        return scalar(event);
    }

    bool number(bool real) {
        Event event{real ? Event::real : Event::integer, false, {}, 0, 0};
        std::string_view text;
        bool escaped;
        // The text is not trimmed: " 5 " fails the number check, as does an empty element.
        if (!text_until(real ? "</real>" : "</integer>", text, escaped) || escaped) return false;
        bool plain = real ? plain_real(text, event.real_value) : plain_integer(text, event.integer_value);
        return plain && scalar(event);
    }

    bool key(Container& top) {
        if (!take("<key>") || !counted(1)) return false;
        // The raw text can be compared with the reserved key below even if it holds entities,
        // since none of the five replacement characters occurs in that name.
        std::size_t at = m_events.size();
        if (!text_value(Event::key, "</key>")) return false;
        // A dictionary whose one entry (once repeated keys are merged) is under
        // "CF$UID" is how XML spells a Uid: left to libplist.
        if (m_events.at(at).text == "CF$UID") return false;
        top.value_next = true;
        return true;
    }

    bool open(bool dictionary) {
        // Empty containers count towards the depth too, scalars do not. With max_depth 2, an array
        // in an array is accepted and a third level is refused.
        if (m_open.size() + 1 > std::size_t(m_bounds.max_depth)) return false;
        // Emitted before the push, so that the container is counted in its parent and not in
        // itself.
        emit({dictionary ? Event::begin_dictionary : Event::begin_array, false, {}, 0, 0});
        m_open.push_back({m_events.size() - 1, dictionary, false});
        return true;
    }

    bool close(Container& top) {
        if (!take(top.dictionary ? "dict>" : "array>")) return false;
        if (top.value_next) return false;  // a key without its value
        return end_of();
    }

    // Shared by end tags and self-closed containers, which therefore replay alike. Popping
    // invalidates the caller's reference to the container, so it must come last.
    bool end_of() {
        m_events.push_back({Event::end, false, {}, 0, 0});
        m_open.pop_back();
        return true;
    }

    const char* m_p;
    const char* m_end;
    Bounds m_bounds;
    std::size_t m_objects = 0;
    SmallStack<Event, 64> m_events;
    SmallStack<Container, 16> m_open;
};

}  // namespace

XmlDecode decode_plain_xml(std::string_view text, const Bounds& bounds, Builder& builder) {
    PlainXml xml(text, bounds);
    // After a refusal here the caller can still give the same list to libplist. After `stopped`,
    // the builder may already hold the elements before the refused one.
    if (!xml.read()) return XmlDecode::declined;
    return xml.replay(builder) ? XmlDecode::built : XmlDecode::stopped;
}

}  // namespace plist::detail
