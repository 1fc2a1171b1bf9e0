/*
 * Shrinks a failing list round by round: the kept indexes are cut into chunks, the chunks and,
 * from three on, their complements go to the test, and the first that fails becomes the new list.
 * The list stays ascending throughout, which the set difference behind the complements depends on.
 * When no candidate fails, the chunks get smaller until they are single items.
 */
#include "monkey/delta_debugging.h"

#include <algorithm>

namespace sim::monkey {
namespace {

// The `parts` chunks of `items`, as even as they come.
std::vector<Subset> chunks(const Subset& items, std::size_t parts) {
    std::vector<Subset> out;
    const std::size_t size = items.size();
    std::size_t start = 0;
    // Dividing what is left by the chunks still to come spreads the remainder: 7 items in 3 parts
    // give 2, 2 and 3.
    for (std::size_t i = 0; i < parts; ++i) {
        const std::size_t end = start + (size - start) / (parts - i);
        out.emplace_back(items.begin() + static_cast<long>(start), items.begin() + static_cast<long>(end));
        start = end;
    }
    return out;
}

Subset without(const Subset& items, const Subset& chunk) {
    Subset rest;
    std::set_difference(items.begin(), items.end(), chunk.begin(), chunk.end(), std::back_inserter(rest));
    return rest;
}

}  // namespace

Shrunk delta_debug(std::size_t count, const FirstFailing& first_failing, std::size_t budget) {
    Shrunk shrunk;
    for (std::size_t i = 0; i < count; ++i) shrunk.kept.push_back(i);
    std::size_t parts = 2;
    while (shrunk.kept.size() >= 2) {
        parts = std::min(parts, shrunk.kept.size());
        std::vector<Subset> pieces = chunks(shrunk.kept, parts);
        // A chunk alone first (the failure may sit in it), then everything but it
        // (of two chunks, each is the other's complement).
        std::vector<Subset> candidates = pieces;
        if (parts > 2)
            for (const Subset& piece : pieces) candidates.push_back(without(shrunk.kept, piece));
        // A round is tried whole or not at all: with 10 tried, 8 more to try and a budget of 15,
        // shrinking stops at 10.
        if (shrunk.tries + candidates.size() > budget) {
            shrunk.exhausted = true;
            break;
        }
        shrunk.tries += candidates.size();
        std::optional<std::size_t> failing = first_failing(candidates);
        if (failing && *failing < parts) {
            shrunk.kept = candidates[*failing];
            parts = 2;
        } else if (failing) {
            // The other chunks are still in the list, so one part fewer keeps their size.
            shrunk.kept = candidates[*failing];
            parts = std::max<std::size_t>(parts - 1, 2);
        } else if (parts < shrunk.kept.size()) {
            parts = std::min(parts * 2, shrunk.kept.size());
        } else {
            break;
        }
    }
    return shrunk;
}

}  // namespace sim::monkey
