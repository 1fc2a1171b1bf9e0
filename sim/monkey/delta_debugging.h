#pragma once

// Delta debugging (Zeller's ddmin) over a failing list of items: the shortest
// sub-list it finds that still fails, by removing ever smaller chunks, such that
// removing any single item more makes it pass (1-minimal). The test sees each
// round's candidates at once, so that it may try them side by side, and answers
// the index of the first that still fails, in the order given; trying them in
// order one by one gives the same answer.
//
// Thread rule: pure, but for what the test does.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace sim::monkey {

// Indexes into the original list.
using Subset = std::vector<std::size_t>;

// The first candidate (by index) that still fails, or nothing.
using FirstFailing = std::function<std::optional<std::size_t>(const std::vector<Subset>& candidates)>;

struct Shrunk {
    Subset kept;
    // Candidates tried, and whether the budget ran out before 1-minimality.
    std::size_t tries = 0;
    bool exhausted = false;
};

// `count` items, all of which fail together; at most `budget` candidates tried.
Shrunk delta_debug(std::size_t count, const FirstFailing& first_failing, std::size_t budget);

}  // namespace sim::monkey
