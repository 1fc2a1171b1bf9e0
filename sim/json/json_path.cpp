/*
 * Finds one part of a JSON value from a dotted path, by moving a pointer down the tree a segment
 * at a time and copying only the value it ends on. The path is cut at its dots first, then each
 * segment is read by the kind of value reached so far. A computed length has no node in the tree,
 * so it is stored in the result and the pointer aimed at it there.
 */
#include "json/json_path.h"

#include <charconv>
#include <vector>

namespace sim::json {
namespace {

// Empty pieces are kept so that resolve can report them: "a..b" gives "a", "", "b", and "a." gives
// "a", "". The views point into the caller's text.
std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) {
            segments.push_back(path.substr(start));
            return segments;
        }
        segments.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
}

// Digits too many for a size_t give nothing, the same as a word does. Leading zeros are accepted,
// so "007" is 7.
std::optional<std::size_t> index_of(std::string_view segment) {
    if (segment.empty()) return std::nullopt;
    for (char c : segment)
        if (c < '0' || c > '9') return std::nullopt;
    std::size_t index = 0;
    auto [end, error] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
    if (error != std::errc() || end != segment.data() + segment.size()) return std::nullopt;
    return index;
}

std::string plural(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

PathResult resolve(const Value& root, std::string_view path) {
    PathResult result;
    // The reset matters after a length: in "windows.length.x" the count is already stored when "x"
    // fails, and an error must leave no value.
    auto failure = [&](std::string message) {
        result.value.reset();
        result.error = std::move(message);
        return result;
    };
    if (path.empty()) return failure("the path is empty");
    const Value* current = &root;
    std::string walked;  // the part of the path already resolved, for messages
    for (std::string_view segment : split(path)) {
        std::string here = walked.empty() ? std::string(segment) : walked + "." + std::string(segment);
        std::string parent = walked.empty() ? "the state" : walked;
        if (segment.empty()) return failure("\"" + std::string(path) + "\": empty segment in the path");
        if (current->is_array()) {
            if (segment == "length") {
                // "length" ends the walk: a number has no further segments, and the
                // next segment reports that.
                result.value = Value(current->size());
                current = &*result.value;
            } else if (auto index = index_of(segment)) {
                if (*index >= current->size()) {
                    return failure(here + ": no element " + std::string(segment) + " (" + parent + " has " +
                                   plural(current->size(), "element") + ")");
                }
                current = &(*current)[*index];
            } else {
                return failure(here + ": " + parent + " is an array; \"" + std::string(segment) +
                               "\" is neither an index nor length");
            }
        } else if (current->is_object()) {
            if (auto member = current->find(segment); member != current->end()) {
                current = &*member;
            } else if (segment == "length") {
                result.value = Value(current->size());
                current = &*result.value;
            } else {
                return failure(here + ": no key \"" + std::string(segment) + "\" in " + parent);
            }
        } else {
            return failure(here + ": " + parent + " is " + kind_name(*current) + ", it has no \"" +
                           std::string(segment) + "\"");
        }
        walked = here;
    }
    // After a final "length" the pointer already aims at the stored count, so there is nothing to
    // copy.
    if (!result.value || current != &*result.value) result.value = *current;
    return result;
}

}  // namespace sim::json
