/*
 * Turns a JSON value into text by one recursive walk that appends to a single string, so nested
 * values are not built and copied separately. The style decides only the spacing and line breaks,
 * while numbers and strings are spelled by the same two public helpers in both styles.
 */
#include "json/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim::json {
namespace {

bool all_scalars(const Value& array) {
    for (const Value& item : array)
        if (item.is_structured()) return false;
    return true;
}

// depth is the level of the line the value starts on. The caller has already written that line's
// indentation, so only the lines after it are indented here.
void write_to(std::string& out, const Value& value, Style style, int depth) {
    auto newline = [&](int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (value.type()) {
    case Value::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Value::value_t::number_integer:
        out += std::to_string(value.get<Value::number_integer_t>());
        return;
    case Value::value_t::number_unsigned:
        out += std::to_string(value.get<Value::number_unsigned_t>());
        return;
    case Value::value_t::number_float:
        out += format_number(value.get<double>());
        return;
    case Value::value_t::string:
        out += quote(value.get_ref<const std::string&>());
        return;
    case Value::value_t::array: {
        if (value.size() == 0) {
            out += "[]";
            return;
        }
        // One nested item puts all items on their own lines: in the pretty style [1,[2,3]] breaks
        // the outer array and keeps the inner one as [2, 3].
        bool inline_items = style == Style::compact || all_scalars(value);
        out += '[';
        bool first = true;
        for (const Value& item : value) {
            if (!first) out += inline_items && style == Style::pretty ? ", " : ",";
            first = false;
            if (!inline_items) newline(depth + 1);
            write_to(out, item, style, depth + 1);
        }
        if (!inline_items) newline(depth);
        out += ']';
        return;
    }
    case Value::value_t::object: {
        if (value.size() == 0) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out += ',';
            first = false;
            if (style == Style::pretty) newline(depth + 1);
            out += quote(key);
            out += style == Style::pretty ? ": " : ":";
            write_to(out, member, style, depth + 1);
        }
        if (style == Style::pretty) newline(depth);
        out += '}';
        return;
    }
    case Value::value_t::null:
    case Value::value_t::binary:     // never read from text nor built
    case Value::value_t::discarded:
        out += "null";
        return;
    }
}

}  // namespace

std::string format_number(double number) {
    if (!std::isfinite(number)) return "null";
    // Catches -0 as well, since it compares equal to 0; to_chars would write "-0".
    if (number == 0) return "0";
    // The shortest form of a double takes at most 24 characters, so the conversion fits and its
    // error code needs no check.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::string quote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // control characters below. The unsigned copy keeps it out of the escapes.
        unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string write(const Value& value, Style style) {
    std::string out;
    write_to(out, value, style, 0);
    return out;
}

}  // namespace sim::json
