/*
 * Walks several JSON states side by side and lists the paths where their values part.
 * state_differences drops the null states and gives the rest to walk, which either compares the
 * values at a path whole, through grouped, or goes down through walk_members, which calls walk
 * again for each key or index. An Entry keeps its system's index in the caller's list, so the
 * groups still match the labels when difference_words prints them.
 */
#include "suite/state_diff.h"

#include <algorithm>

#include "json/json_writer.h"

namespace sim::suite {

namespace {

// Numbers compare as `expect` compares them.
constexpr double s_tolerance = 1e-9;

constexpr IgnoredKey s_ignored[] = {
    {"os", "the system itself (the column)"},
    {"idiom", "the system itself (the column)"},
    {"screen", "the idiom's screen (the column), or the scenario's own, the same everywhere"},
    {"clock", "moves only through the scenario's lines, the same wherever they ran"},
};

// A system's value at the path being walked; null when it has none there.
struct Entry {
    std::size_t system;
    // Points into the caller's state, which has to stay unchanged during the walk.
    const json::Value* value;
};

bool is_leaf(const json::Value& value) {
    // An empty array is a leaf too, as none_of holds for no items. [1,2] is a leaf; [1,{}] is not.
    if (value.is_array()) return std::none_of(value.begin(), value.end(), [](const json::Value& item) { return item.is_structured(); });
    if (value.is_object()) return value.empty();
    return true;
}

std::string joined(const std::string& path, const std::string& part) { return path.empty() ? part : path + "." + part; }

// The entries grouped by equal values (none with none), in the order of their
// first system; one group means no difference.
std::vector<ValueGroup> grouped(const std::vector<Entry>& entries) {
    std::vector<ValueGroup> groups;
    for (const Entry& entry : entries) {
        // An entry is compared with the value that opened the group, not with the last one to
        // join, so closeness within the tolerance does not chain. For systems 0, 1 and 2 holding
        // 5, nothing and 5, the groups are {0, 2} with 5 and {1} with none.
        auto same = std::find_if(groups.begin(), groups.end(), [&](const ValueGroup& group) {
            if (!group.value || !entry.value) return !group.value && !entry.value;
            return json::equal_within(*group.value, *entry.value, s_tolerance);
        });
        if (same == groups.end()) {
            ValueGroup& group = groups.emplace_back();
            if (entry.value) group.value = *entry.value;
            // emplace_back may have moved the groups, so the iterator is taken anew.
            same = groups.end() - 1;
        }
        same->systems.push_back(entry.system);
    }
    return groups;
}

bool ignored(const std::string& path) {
    // The whole path has to match, so only top-level keys are left out: "screen" is,
    // "windows.0.screen" is not.
    return std::any_of(std::begin(s_ignored), std::end(s_ignored), [&](const IgnoredKey& key) { return path == key.key; });
}

void walk(const std::string& path, const std::vector<Entry>& entries, std::vector<StateDifference>& out);

// Every system has a container of the same kind here: member by member.
void walk_members(const std::string& path, const std::vector<Entry>& entries, std::vector<StateDifference>& out) {
    // Needs at least one entry and no null value; walk makes sure of both before it calls.
    const json::Value& first = *entries.front().value;
    if (first.is_object()) {
        // The union of the keys in the order first met, so a key that only a later system has is
        // still walked. This order is also the order of the differences.
        std::vector<std::string> keys;
        for (const Entry& entry : entries)
            for (const auto& [key, value] : entry.value->items())
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
        for (const std::string& key : keys) {
            const std::string below = joined(path, key);
            if (ignored(below)) continue;
            std::vector<Entry> children;
            for (const Entry& entry : entries) {
                auto found = entry.value->find(key);
                // A missing key becomes a null entry, which walk counts as none.
                children.push_back({entry.system, found == entry.value->end() ? nullptr : &*found});
            }
            walk(below, children, out);
        }
        return;
    }
    std::size_t length = 0;
    // The longest array sets the count. With 2 and 3 items, index 2 is walked with a null entry
    // for the shorter one.
    for (const Entry& entry : entries) length = std::max(length, entry.value->size());
    for (std::size_t i = 0; i < length; ++i) {
        std::vector<Entry> children;
        for (const Entry& entry : entries)
            children.push_back({entry.system, i < entry.value->size() ? &(*entry.value)[i] : nullptr});
        walk(joined(path, std::to_string(i)), children, out);
    }
}

void walk(const std::string& path, const std::vector<Entry>& entries, std::vector<StateDifference>& out) {
    std::vector<Entry> present;
    for (const Entry& entry : entries)
        if (entry.value) present.push_back(entry);
    if (present.empty()) return;
    const bool some_missing = present.size() < entries.size();
    // Two numbers are one kind even where type() tells an integer from a float, so 1 and 1.0 can
    // compare equal.
    const bool same_kind = std::all_of(present.begin(), present.end(), [&](const Entry& entry) {
        return entry.value->type() == present.front().value->type() ||
               (entry.value->is_number() && present.front().value->is_number());
    });
    // One value that is not a leaf is enough to go down. With [] on one system and [{...}] on
    // another, the arrays are walked and the difference is listed at item 0, not at the array.
    const bool leaves = std::all_of(present.begin(), present.end(), [](const Entry& entry) { return is_leaf(*entry.value); });
    if (some_missing || !same_kind || leaves) {
        // Groups all the entries, not just those present, so the systems without a value form the
        // "none" group.
        std::vector<ValueGroup> groups = grouped(entries);
        if (groups.size() > 1) out.push_back({path, std::move(groups)});
        // Below a path some lack, the others are compared among themselves.
        if (some_missing && same_kind && !leaves && present.size() > 1) walk_members(path, present, out);
        return;
    }
    walk_members(path, present, out);
}

}  // namespace

std::span<const IgnoredKey> ignored_keys() { return s_ignored; }

std::vector<StateDifference> state_differences(const std::vector<const json::Value*>& states) {
    std::vector<Entry> entries;
    // The index is kept from the full list: with states {a, null, b} the entries carry 0 and 2.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i]) entries.push_back({i, states[i]});
    std::vector<StateDifference> out;
    if (entries.size() < 2) return out;
    // The root's path is empty, so top-level paths get no leading dot.
    walk("", entries, out);
    return out;
}

std::string difference_words(const StateDifference& difference, const std::vector<std::string>& labels, std::size_t limit) {
    std::string words;
    for (const ValueGroup& group : difference.groups) {
        if (!words.empty()) words += "; ";
        // `labels` runs parallel to the states given to state_differences; at() throws when it is
        // too short.
        for (std::size_t i = 0; i < group.systems.size(); ++i) words += (i ? ", " : "") + labels.at(group.systems[i]);
        std::string value = group.value ? json::write(*group.value, json::Style::compact) : "none";
        if (value.size() > limit) {
            // The limit counts bytes, and UTF-8 continuation bytes are stepped back over. With a
            // limit of 60 and a three-byte character starting at byte 59, the cut moves to 59 and
            // the whole character goes. The ellipsis comes on top of the limit.
            std::size_t cut = limit;
            while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;  // whole characters
            value = value.substr(0, cut) + "…";
        }
        words += " " + value;
    }
    return words;
}

}  // namespace sim::suite
