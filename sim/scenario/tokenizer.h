#pragma once

// Splitting a scenario line into words: words are separated by spaces or tabs; a
// double-quoted word may hold spaces (\" and \\ inside quotes stand for a quote and a
// backslash), and quotes may also join a word's parts (frame="a b" is one word);
// '#' outside quotes starts a comment that runs to the end of the line.
//
// Thread rule: pure functions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::scenario {

struct Word {
    std::string text;
    // Where the word starts in the line, so that a command can take the rest of
    // the line as written (`expect` takes its JSON value so).
    std::size_t offset = 0;
    bool quoted = false;
};

struct Tokens {
    std::vector<Word> words;
    std::string error;  // an unclosed quote; words are then what was read before it
};

Tokens tokenize(std::string_view line);

// The text without spaces, tabs and carriage returns at either end.
std::string trim(std::string_view text);

// The line without its comment: the text before the first '#' that is not inside
// a double-quoted part (JSON strings count as quoted).
std::string_view strip_comment(std::string_view line);

}  // namespace sim::scenario
