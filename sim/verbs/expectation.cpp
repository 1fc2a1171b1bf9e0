#include "verbs/expectation.h"

#include <regex>

namespace sim::verbs::expectation {
namespace {

using scenario::ExpectOperator;
using enum ExpectOperator;

enum class Needs { any, number, string };

struct OperatorRow {
    ExpectOperator op;
    const char* word;
    Needs needs;
};

// In the ExpectOperator order.
constexpr OperatorRow s_operators[] = {
    {equal, "==", Needs::any},           {not_equal, "!=", Needs::any},   {less, "<", Needs::number},
    {less_equal, "<=", Needs::number},   {greater, ">", Needs::number},   {greater_equal, ">=", Needs::number},
    {near, "~=", Needs::any},            {contains, "contains", Needs::any}, {matches, "matches", Needs::string},
};

constexpr bool in_operator_order() {
    for (std::size_t i = 0; i < std::size(s_operators); ++i)
        if (s_operators[i].op != static_cast<ExpectOperator>(i)) return false;
    return true;
}
static_assert(in_operator_order(), "one row for each ExpectOperator, in its order");

const OperatorRow& row_of(ExpectOperator op) { return s_operators[static_cast<std::size_t>(op)]; }

bool is_symbol(const char* word) { return word[0] < 'a' || word[0] > 'z'; }

std::optional<std::regex> compiled(const std::string& pattern, std::string* error) {
    if (pattern.size() > max_pattern_length) {
        *error = "the pattern is longer than " + std::to_string(max_pattern_length) + " bytes";
        return std::nullopt;
    }
    try {
        return std::regex(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        *error = std::string("the pattern is not a regular expression: ") + e.what();
        return std::nullopt;
    }
}

bool search(const std::string& subject, const std::string& pattern) {
    std::string error;
    auto regex = compiled(pattern, &error);
    if (!regex || subject.size() > max_subject_length) return false;
    try {
        return std::regex_search(subject, *regex);
    } catch (const std::regex_error&) {
        return false;  // too complex to decide: no match
    }
}

bool compare(ExpectOperator op, double found, double expected) {
    switch (op) {
    case less: return found < expected;
    case less_equal: return found <= expected;
    case greater: return found > expected;
    case greater_equal: return found >= expected;
    default: return false;
    }
}

}  // namespace

std::optional<FoundOperator> find_operator(std::string_view text) {
    std::optional<FoundOperator> best;
    for (const OperatorRow& row : s_operators) {
        std::string_view word = row.word;
        if (text.substr(0, word.size()) != word) continue;
        if (!is_symbol(row.word) && text.size() > word.size() && text[word.size()] != ' ' && text[word.size()] != '\t')
            continue;
        if (!best || word.size() > best->length) best = FoundOperator{row.op, word.size()};
    }
    return best;
}

const char* operator_word(ExpectOperator op) { return row_of(op).word; }

std::string operator_list() {
    std::string list;
    for (std::size_t i = 0; i < std::size(s_operators); ++i) {
        if (i) list += i + 1 == std::size(s_operators) ? " or " : ", ";
        list += s_operators[i].word;
    }
    return list;
}

bool takes_tolerance(ExpectOperator op) { return op == near; }

std::optional<std::string> value_problem(ExpectOperator op, const json::Value& value) {
    const OperatorRow& row = row_of(op);
    if (row.needs == Needs::number && !value.is_number())
        return std::string(row.word) + " compares numbers, and the value is " + json::kind_name(value);
    if (row.needs == Needs::string && !value.is_string())
        return std::string(row.word) + " takes a pattern as a JSON string (\"^Not\"), and the value is " +
               json::kind_name(value);
    if (op == matches) {
        std::string error;
        if (!compiled(value.get<std::string>(), &error)) return error;
    }
    return std::nullopt;
}

bool holds(ExpectOperator op, const json::Value& found, const json::Value& expected, double tolerance) {
    switch (op) {
    case equal: return json::equal_within(found, expected, exact_tolerance);
    case not_equal: return !json::equal_within(found, expected, exact_tolerance);
    case less:
    case less_equal:
    case greater:
    case greater_equal:
        return found.is_number() && expected.is_number() && compare(op, found.get<double>(), expected.get<double>());
    case near: return json::equal_within(found, expected, tolerance);
    case contains:
        if (found.is_string())
            return expected.is_string() &&
                   found.get_ref<const std::string&>().find(expected.get_ref<const std::string&>()) != std::string::npos;
        if (found.is_array())
            for (const json::Value& element : found)
                if (json::equal_within(element, expected, exact_tolerance)) return true;
        return false;
    case matches:
        return found.is_string() && expected.is_string() && search(found.get<std::string>(), expected.get<std::string>());
    }
    return false;
}

}  // namespace sim::verbs::expectation
