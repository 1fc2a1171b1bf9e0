#include "json/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim::json {
namespace {

bool all_scalars(const Value& array) {
    for (const Value& item : array.items())
        if (item.is_container()) return false;
    return true;
}

void write_to(std::string& out, const Value& value, Style style, int depth) {
    auto newline = [&](int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (value.kind()) {
    case Value::Kind::null:
        out += "null";
        return;
    case Value::Kind::boolean:
        out += value.as_bool() ? "true" : "false";
        return;
    case Value::Kind::number:
        out += format_number(value.as_number());
        return;
    case Value::Kind::string:
        out += quote(value.as_string());
        return;
    case Value::Kind::array: {
        if (value.size() == 0) {
            out += "[]";
            return;
        }
        bool inline_items = style == Style::compact || all_scalars(value);
        out += '[';
        bool first = true;
        for (const Value& item : value.items()) {
            if (!first) out += inline_items && style == Style::pretty ? ", " : ",";
            first = false;
            if (!inline_items) newline(depth + 1);
            write_to(out, item, style, depth + 1);
        }
        if (!inline_items) newline(depth);
        out += ']';
        return;
    }
    case Value::Kind::object: {
        if (value.size() == 0) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.members()) {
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
    }
}

}  // namespace

std::string format_number(double number) {
    if (!std::isfinite(number)) return "null";
    if (number == 0) return "0";
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::string quote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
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
