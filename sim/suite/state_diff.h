#pragma once

// Differences between the states of several systems at the same point of a
// scenario, as dotted paths (the paths `expect` reads): for each path where the
// systems do not all hold the same value, the systems grouped by the value they
// hold there, or by holding nothing there ("none").
//
// The rule, which the help and the README repeat:
//   - A value is compared whole where it is a leaf: a string, number, bool or null,
//     an array of those (a frame, a colour, a version, a list of names), or an empty
//     object. Numbers are equal within 1e-9, as in `expect`.
//   - Objects and arrays of objects are compared member by member, item by item.
//     Where some systems have no value at all (no window 0), that path is listed
//     once with the whole value of those that have it, and the paths below it are
//     compared among those alone.
//   - Where the values are of different kinds (null on one system, an object on
//     another), the path is listed once with both.
//   - A matrix compares the systems of one idiom among themselves (every frame of
//     a phone differs from a pad's).
//   - Left out: the keys that differ by construction or tell nothing of the
//     product (ignored_keys()): os, idiom and screen are the system itself, and
//     clock moves only through the scenario's own lines (the same on every system
//     that ran them).
//
// Thread rule: pure functions.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "json/json_value.h"

namespace sim::suite {

struct ValueGroup {
    // Indexes into the states given, in their order.
    std::vector<std::size_t> systems;
    // Nothing for "none": the path is not there.
    std::optional<json::Value> value;
};

struct StateDifference {
    std::string path;
    // In the order of their first system.
    std::vector<ValueGroup> groups;
};

struct IgnoredKey {
    const char* key;
    const char* why;
};

// The top-level keys left out, and why.
std::span<const IgnoredKey> ignored_keys();

// Null entries are systems without a state at that point; they are left out.
std::vector<StateDifference> state_differences(const std::vector<const json::Value*>& states);

// "13.7 phone, 14.8 phone [0,100,195,446]; 12.5 phone none", values in compact JSON
// cut to `limit` characters.
std::string difference_words(const StateDifference& difference, const std::vector<std::string>& labels,
                             std::size_t limit = 60);

}  // namespace sim::suite
