#include "json/json_reader.h"

#include <charconv>
#include <iterator>
#include <vector>

namespace sim::json {
namespace {

// A character iterator that notes how far the parser has read, so that the end of
// the first value is known: nlohmann's parser reports positions only with errors.
class TrackedIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackedIterator(std::string_view text, std::size_t at, std::size_t* read) : m_text(text), m_at(at), m_read(read) {}
    reference operator*() const { return m_text[m_at]; }
    TrackedIterator& operator++() {
        if (++m_at > *m_read) *m_read = m_at;
        return *this;
    }
    TrackedIterator operator++(int) {
        TrackedIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackedIterator& other) const { return m_at == other.m_at; }

private:
    std::string_view m_text;
    std::size_t m_at;
    std::size_t* m_read;
};

std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    return at;
}

// The length of the whole number at `at`: JSON's integers are an optional minus and
// either one 0 or digits that do not start with 0.
std::size_t integer_length(std::string_view text, std::size_t at) {
    std::size_t end = at < text.size() && text[at] == '-' ? at + 1 : at;
    if (end < text.size() && text[end] == '0') return end + 1 - at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end - at;
}

// nlohmann's SAX interface: builds the value, refuses nesting deeper than
// max_depth, and keeps where the first value ended and the first error.
class Builder {
public:
    Builder(std::string_view text, const std::size_t& read) : m_text(text), m_read(read) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Value::number_integer_t value) { return put(value); }
    bool number_unsigned(Value::number_unsigned_t value) { return put(value); }
    bool number_float(Value::number_float_t value, const std::string& text) {
        // The library takes a number too small for a double as 0; it is refused,
        // as one too large is.
        double exact = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), exact).ec == std::errc::result_out_of_range)
            return out_of_range(m_text.rfind(text, m_read - std::min(m_read, text.size())));
        m_float_length = text.size();
        return put(value);
    }
    bool string(std::string& value) { return put(std::move(value)); }
    bool binary(Value::binary_t&) { return false; }  // JSON text holds none
    bool start_object(std::size_t) { return open(Value::object()); }
    bool key(std::string& key) {
        m_key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string& token, const Value::exception& error) {
        if (error.id == number_overflow) return out_of_range(position - std::min(position, token.size()));
        m_error = reason(error.what());
        m_error_at = position ? position - 1 : 0;
        return false;
    }

    Value& root() { return m_root; }
    // A number at the top that a digit follows had a leading 0 ("01"): the parser
    // reads "0" and leaves "1", but it is one bad number, not a number and more.
    bool complete() const {
        return m_end && !(m_root.is_number() && *m_end < m_text.size() && m_text[*m_end] >= '0' && m_text[*m_end] <= '9');
    }
    // Where the first value ends, once it is complete.
    std::size_t end() const { return *m_end; }
    std::string error() const {
        if (m_end && !complete()) return "a number may not start with 0" + at(skip_space(m_text, 0));
        if (m_too_deep) return "nesting is deeper than " + std::to_string(max_depth) + at(m_read ? m_read - 1 : 0);
        return m_error + at(std::min(m_error_at, m_text.size()));
    }

private:
    // nlohmann's out_of_range.406, a number too large for a double.
    static constexpr int number_overflow = 406;

    bool out_of_range(std::size_t offset) {
        m_error = "the number is out of range";
        m_error_at = offset == std::string_view::npos ? 0 : offset;
        return false;
    }

    static std::string at(std::size_t offset) { return " at offset " + std::to_string(offset); }

    // The library's message without its preamble ("[json.exception.parse_error.101]
    // parse error at line 1, column 4: syntax error while parsing value - "): the
    // offset says where.
    static std::string reason(std::string_view what) {
        auto drop_through = [&](std::string_view lead, std::string_view until) {
            std::size_t end = what.find(until);
            if (what.rfind(lead, 0) == 0 && end != std::string_view::npos) what.remove_prefix(end + until.size());
        };
        drop_through("[json.exception.", "] ");
        drop_through("parse error", ": ");
        drop_through("syntax error", " - ");
        return std::string(what);
    }

    bool put(Value value) { return place(std::move(value)) != nullptr; }

    // Where a scalar at the top ends. The parser has read exactly its characters,
    // except after a number, where it reads one more to see the number end.
    std::size_t scalar_end() const {
        if (!m_root.is_number()) return m_read;
        std::size_t start = skip_space(m_text, 0);
        return start + (m_root.is_number_float() ? m_float_length : integer_length(m_text, start));
    }

    Value* place(Value value) {
        if (m_stack.size() > static_cast<std::size_t>(max_depth)) {
            m_too_deep = true;
            return nullptr;
        }
        if (m_stack.empty()) {
            m_root = std::move(value);
            if (!m_root.is_structured()) m_end = scalar_end();
            return &m_root;
        }
        Value& parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Value& member = parent[m_key];
        member = std::move(value);
        return &member;
    }

    bool open(Value container) {
        Value* placed = place(std::move(container));
        if (!placed) return false;
        m_stack.push_back(placed);
        return true;
    }

    bool close() {
        m_stack.pop_back();
        if (m_stack.empty()) m_end = m_read;
        return true;
    }

    std::string_view m_text;
    const std::size_t& m_read;
    Value m_root;
    std::vector<Value*> m_stack;
    std::string m_key;
    std::optional<std::size_t> m_end;
    std::size_t m_float_length = 0;
    bool m_too_deep = false;
    std::string m_error;
    std::size_t m_error_at = 0;
};

}  // namespace

ParseResult parse_prefix(std::string_view text) {
    std::size_t read = 0;
    Builder builder(text, read);
    Value::sax_parse(TrackedIterator(text, 0, &read), TrackedIterator(text, text.size(), &read), &builder);
    ParseResult result;
    // Text after a complete value fails a strict parse; here it is the caller's.
    if (!builder.complete()) {
        result.error = builder.error();
        return result;
    }
    result.value = std::move(builder.root());
    result.consumed = skip_space(text, builder.end());
    return result;
}

ParseResult parse(std::string_view text) {
    ParseResult result = parse_prefix(text);
    if (result.value && result.consumed != text.size()) {
        result.value.reset();
        result.error = "unexpected text after the value at offset " + std::to_string(result.consumed);
    }
    return result;
}

}  // namespace sim::json
