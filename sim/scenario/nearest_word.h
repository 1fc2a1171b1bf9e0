#pragma once

// The known word nearest to a mistyped one, for "did you mean `switcher`?": the
// candidate fewest edits away (insertions, deletions, substitutions and swaps of
// two neighbours), when it is near enough to be a slip of the fingers rather than
// another word, or one the word begins (at least three letters of it).
//
// Thread rule: pure functions.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sim::scenario {

std::optional<std::string> nearest_word(std::string_view word, std::span<const std::string_view> candidates);

// " (did you mean `WORD`?)", or "" when no candidate is near.
std::string did_you_mean(std::string_view word, std::span<const std::string_view> candidates);

}  // namespace sim::scenario
