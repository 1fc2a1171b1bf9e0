/*
 * Reads a line in one left-to-right pass, either splitting it into unescaped words or finding
 * where its comment starts, in which case the text stays as written.
 */
#include "scenario/tokenizer.h"

namespace sim::scenario {
namespace {

// The carriage return counts as a blank, so a line ending in CR LF leaves none on its last word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

Tokens tokenize(std::string_view line) {
    Tokens tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (is_space(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        Word word;
        word.offset = i;
        // Quotes toggle within a word, so a"b c"d gives the one word ab cd, and "" gives an empty
        // word that is still pushed.
        while (i < line.size() && !is_space(line[i]) && line[i] != '#') {
            if (line[i] != '"') {
                word.text += line[i++];
                continue;
            }
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Before any other character the backslash is kept, so \n stays two characters.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
                word.text += c;
            }
            if (!closed) {
                tokens.error = "a double quote is not closed";
                return tokens;
            }
        }
        tokens.words.push_back(std::move(word));
    }
    return tokens;
}

std::string trim(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(start, end - start + 1));
}


std::string_view strip_comment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // The escaped character is skipped, since \" would otherwise end the quoted part and a
        // later '#' inside it would cut the line.
        if (quoted && c == '\\') {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

}  // namespace sim::scenario
