#include "json/json_reader.h"

#include <charconv>
#include <cmath>

namespace sim::json {
namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    std::optional<Value> value(int depth) {
        skip_space();
        if (at_end()) return fail("a value is missing");
        if (depth > max_depth) return fail("nesting is deeper than " + std::to_string(max_depth));
        char c = m_text[m_pos];
        switch (c) {
        case '{': return object(depth);
        case '[': return array(depth);
        case '"': {
            auto text = string();
            if (!text) return std::nullopt;
            return Value(std::move(*text));
        }
        case 't': return literal("true", Value(true));
        case 'f': return literal("false", Value(false));
        case 'n': return literal("null", Value());
        default:
            if (c == '-' || (c >= '0' && c <= '9')) return number();
            return fail(std::string("unexpected '") + c + "'");
        }
    }

    void skip_space() {
        while (!at_end() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    bool at_end() const { return m_pos >= m_text.size(); }
    std::size_t position() const { return m_pos; }
    const std::string& error() const { return m_error; }

private:
    std::nullopt_t fail(const std::string& what) {
        if (m_error.empty()) m_error = what + " at offset " + std::to_string(m_pos);
        return std::nullopt;
    }

    bool take(char c) {
        skip_space();
        if (!at_end() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::optional<Value> literal(std::string_view word, Value result) {
        if (m_text.substr(m_pos, word.size()) != word) return fail("unexpected word");
        m_pos += word.size();
        return result;
    }

    std::optional<Value> number() {
        std::size_t start = m_pos;
        if (m_text[m_pos] == '-') ++m_pos;
        auto digits = [&] {
            std::size_t from = m_pos;
            while (!at_end() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') ++m_pos;
            return m_pos - from;
        };
        std::size_t integer_start = m_pos;
        std::size_t integer_digits = digits();
        if (integer_digits == 0) return fail("a number needs digits");
        if (integer_digits > 1 && m_text[integer_start] == '0') return fail("a number may not start with 0");
        if (!at_end() && m_text[m_pos] == '.') {
            ++m_pos;
            if (digits() == 0) return fail("a fraction needs digits");
        }
        if (!at_end() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (!at_end() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) ++m_pos;
            if (digits() == 0) return fail("an exponent needs digits");
        }
        double result = 0;
        auto [end, error] = std::from_chars(m_text.data() + start, m_text.data() + m_pos, result);
        if (error == std::errc::result_out_of_range || !std::isfinite(result)) {
            m_pos = start;
            return fail("the number is out of range");
        }
        if (error != std::errc() || end != m_text.data() + m_pos) {
            m_pos = start;
            return fail("malformed number");
        }
        return Value(result);
    }

    static void append_utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::optional<unsigned> hex4() {
        if (m_pos + 4 > m_text.size()) return fail("a \\u escape needs four hex digits");
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_pos++];
            code <<= 4;
            if (c >= '0' && c <= '9') code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= static_cast<unsigned>(c - 'A' + 10);
            else return fail("a \\u escape needs four hex digits");
        }
        return code;
    }

    std::optional<std::string> string() {
        ++m_pos;  // the opening quote
        std::string out;
        for (;;) {
            if (at_end()) return fail("a string is not closed");
            char c = m_text[m_pos++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_end()) return fail("a string is not closed");
            char escape = m_text[m_pos++];
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto code = hex4();
                if (!code) return std::nullopt;
                if (*code >= 0xD800 && *code < 0xDC00) {
                    if (m_text.substr(m_pos, 2) != "\\u") return fail("a lone surrogate");
                    m_pos += 2;
                    auto low = hex4();
                    if (!low) return std::nullopt;
                    if (*low < 0xDC00 || *low >= 0xE000) return fail("a lone surrogate");
                    *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*code >= 0xDC00 && *code < 0xE000) {
                    return fail("a lone surrogate");
                }
                append_utf8(out, *code);
                break;
            }
            default:
                return fail(std::string("unknown escape \\") + escape);
            }
        }
    }

    std::optional<Value> array(int depth) {
        ++m_pos;
        Value result = Value::array();
        if (take(']')) return result;
        for (;;) {
            auto item = value(depth + 1);
            if (!item) return std::nullopt;
            result.push(std::move(*item));
            if (take(',')) continue;
            if (take(']')) return result;
            return fail("expected ',' or ']'");
        }
    }

    std::optional<Value> object(int depth) {
        ++m_pos;
        Value result = Value::object();
        if (take('}')) return result;
        for (;;) {
            skip_space();
            if (at_end() || m_text[m_pos] != '"') return fail("expected a key in quotes");
            auto key = string();
            if (!key) return std::nullopt;
            if (!take(':')) return fail("expected ':'");
            auto member = value(depth + 1);
            if (!member) return std::nullopt;
            result.set(*key, std::move(*member));
            if (take(',')) continue;
            if (take('}')) return result;
            return fail("expected ',' or '}'");
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_error;
};

}  // namespace

ParseResult parse_prefix(std::string_view text) {
    Reader reader(text);
    ParseResult result;
    result.value = reader.value(0);
    if (!result.value) {
        result.error = reader.error();
        return result;
    }
    reader.skip_space();
    result.consumed = reader.position();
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
