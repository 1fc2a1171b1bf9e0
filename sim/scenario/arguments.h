#pragma once

// Arguments: the words of one scenario line after its command word, as a verb's
// parse reads them: counts, numbers, points, identifiers, device paths (absolute,
// never climbing with ".."), host paths (made absolute against the scenario's
// folder), and the rest of the line as written. The first mistake is kept, prefixed
// by the command word where that helps ("tap: expected `tap X Y`").
//
// Thread rule: one thread; an Arguments reads one line.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "scenario/tokenizer.h"
#include "scenario/value_reader.h"

namespace sim::scenario {

// Bounds that keep the clock and the touch loop sane; a day of waiting and a
// thousand drag steps are far beyond any story.
inline constexpr double max_wait_seconds = 86'400;
inline constexpr double max_hold_seconds = 3'600;
inline constexpr long max_drag_steps = 1'000;
// An expectation's tolerance (~=), from 0.
inline constexpr double max_tolerance = 10'000;

class Arguments {
public:
    // `words` starts with the command word; `line` is the line they came from.
    Arguments(const std::vector<Word>& words, std::string_view line, const std::filesystem::path& folder)
        : m_words(words), m_line(line), m_folder(folder), m_values(m_error) {}
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    // The command word, and the arguments after it.
    const std::string& verb_word() const { return m_words[0].text; }
    std::size_t count() const { return m_words.size() - 1; }
    const std::string& arg(std::size_t i) const { return m_words[i + 1].text; }
    // The line after the command word, as written (comment included).
    std::string_view rest() const { return m_line.substr(m_words[0].offset + m_words[0].text.size()); }

    ValueReader& values() { return m_values; }
    // Records the reason (the first one stays); answers false.
    bool fail(std::string message) { return m_values.fail(std::move(message)); }
    const std::string& error() const { return m_error; }

    // From low to high arguments, else "WORD: expected `usage`".
    bool arity(std::size_t low, std::size_t high, const char* usage);
    // No arguments, else "WORD: expected `WORD`".
    bool none() { return arity(0, 0, verb_word().c_str()); }
    // Arguments first and first + 1 as a point (or distance), each a coordinate
    // within max_coordinate.
    bool point(std::size_t first, CGPoint& out, const char* what);
    // A word that may not be empty ("WORD: the WHAT is empty").
    bool identifier(std::size_t i, const char* what, std::string& out);
    bool device_path(std::size_t i, std::string& out);
    // A host path, absolute as given or relative to the scenario's folder.
    bool host_path(std::size_t i, std::string& out);
    // An optional hold in seconds (above 0), when argument i is there.
    bool hold(std::size_t i, double& out);
    // An optional number of drag steps, when argument i is there.
    bool steps(std::size_t i, long& out);

private:
    const std::vector<Word>& m_words;
    std::string_view m_line;
    const std::filesystem::path& m_folder;
    std::string m_error;
    ValueReader m_values;
};

}  // namespace sim::scenario
