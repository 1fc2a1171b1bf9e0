/*
 * Builds an object's text by walking it recursively and appending to one output string. Strings,
 * arrays and dictionaries are read straight from their storage, while other objects are sent
 * description and their answer is appended as it stands. The depth travels with the recursion,
 * setting the indent and ending the walk at a bound.
 */
#include "description.h"

#include <cctype>

#include "array_state.h"
#include "dictionary_state.h"
#include "foundation_classes.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

namespace {

constexpr int max_depth = 32;

// Bytes from 0x80 up pass, so UTF-8 text beyond ASCII needs no quotes; an empty string fails and
// prints as "". The unsigned loop type matters because isalnum is undefined for negative values.
bool plain_word(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80)) return false;
    return true;
}

void append_string(const std::string& text, std::string& out) {
    if (plain_word(text)) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
}

void describe(id object, int depth, std::string& out) {
    std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
    // Tested before the kind of object, so even a plain string at depth 32 prints as "...".
    if (depth >= max_depth) {
        out += "...";
    } else if (is_kind(object, string_class())) {
        append_string(string_text(object), out);
    } else if (is_kind(object, array_class())) {
        // A copy, because description sent to an element may run code that changes the array
        // during the loop.
        std::vector<Ref<>> items = array_storage(object).items;
        out += "(";
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += "\n" + indent + "    ";
            describe(items[i], depth + 1, out);
            if (i + 1 < items.size()) out += ",";
        }
        out += items.empty() ? ")" : "\n" + indent + ")";
    } else if (is_kind(object, dictionary_class())) {
        OrderedTable table = dictionary_storage(object).table;
        out += "{";
        for (const auto& entry : table.entries()) {
            out += "\n" + indent + "    ";
            describe(entry.key, depth + 1, out);
            out += " = ";
            describe(entry.value, depth + 1, out);
            out += ";";
        }
        out += table.size() == 0 ? "}" : "\n" + indent + "}";
    } else {
        id text = objc::send<id>(object, "description"_sel);
        out += is_kind(text, string_class()) ? string_text(text) : std::string("(null)");
    }
}

}  // namespace

std::string describe_object(id object) {
    std::string out;
    describe(object, 0, out);
    return out;
}

}  // namespace foundation
