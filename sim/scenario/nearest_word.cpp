#include "scenario/nearest_word.h"

#include <algorithm>
#include <vector>

namespace sim::scenario {
namespace {

// Words longer than this are no slip of a known word, and are not compared.
constexpr std::size_t max_compared = 64;

// Optimal string alignment distance: edits, with a swap of neighbours as one.
std::size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> nearest_word(std::string_view word, std::span<const std::string_view> candidates) {
    if (word.empty() || word.size() > max_compared) return std::nullopt;
    // One slip in a short word, about one in three letters in a longer one.
    const std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
    auto begins = [&](std::string_view candidate) { return word.size() >= 3 && candidate.substr(0, word.size()) == word; };
    std::optional<std::string_view> best;
    std::size_t best_distance = allowed + 1;
    for (std::string_view candidate : candidates) {
        if (candidate == word) continue;
        std::size_t d = distance(word, candidate);
        // Of two as near, the one the word begins ("screensh": screenshot, not screen).
        if (d < best_distance || (d == best_distance && best && !begins(*best) && begins(candidate))) {
            best = candidate;
            best_distance = d;
        }
    }
    if (!best)
        for (std::string_view candidate : candidates)
            if (candidate != word && begins(candidate)) return std::string(candidate);
    return best ? std::optional<std::string>(*best) : std::nullopt;
}

std::string did_you_mean(std::string_view word, std::span<const std::string_view> candidates) {
    auto nearest = nearest_word(word, candidates);
    return nearest ? " (did you mean `" + *nearest + "`?)" : std::string();
}

}  // namespace sim::scenario
