#pragma once

// The operators of `expect PATH OP VALUE`, one table: each operator's word, what
// its value must be, and its test of the value found at PATH in the state JSON.
//
//   ==  !=         the same JSON value (numbers within 1e-9), or not
//   <  <=  >  >=   a number against a number
//   ~= VALUE TOL   the same JSON value, every number within TOL (a number >= 0)
//   contains       a string holds the string VALUE, or an array holds an element
//                  equal to VALUE
//   matches        a string in which the regular expression VALUE (a JSON string,
//                  Perl-compatible syntax, by PCRE2) finds a match; ^ and $ anchor it
//
// Patterns are bounded in length, and a search in its steps and depth (PCRE2's match
// and depth limits), so that a pattern that backtracks without end gives up instead
// of hanging or overflowing the stack; it then matches nothing.
//
// Thread rule: pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_value.h"
#include "scenario/scenario.h"

namespace sim::verbs::expectation {

inline constexpr std::size_t max_pattern_length = 1'000;
inline constexpr std::uint32_t match_limit = 1'000'000;
inline constexpr std::uint32_t depth_limit = 10'000;
// Numbers of == and != compare within this.
inline constexpr double exact_tolerance = 1e-9;

// The operator that `text` starts with, and how many bytes its word takes: a symbol
// (the longest that fits) or a word followed by a space or the end.
struct FoundOperator {
    scenario::ExpectOperator op = scenario::ExpectOperator::equal;
    std::size_t length = 0;
};
std::optional<FoundOperator> find_operator(std::string_view text);
// "==", "contains", ...
const char* operator_word(scenario::ExpectOperator op);
// "==, !=, <, <=, >, >=, ~=, contains or matches"
std::string operator_list();
// Whether the operator takes a tolerance after its value.
bool takes_tolerance(scenario::ExpectOperator op);

// The reason the value of a line cannot serve its operator (a `<` with a string, a
// `matches` with a pattern that does not compile); nothing when it can.
std::optional<std::string> value_problem(scenario::ExpectOperator op, const json::Value& value);

// Whether the value found holds against the expected one; `note` says why when a
// search gave up at its limits.
bool holds(scenario::ExpectOperator op, const json::Value& found, const json::Value& expected, double tolerance,
           std::string* note = nullptr);

}  // namespace sim::verbs::expectation
