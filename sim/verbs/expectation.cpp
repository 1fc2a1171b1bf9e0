/*
 * Reads, checks and applies the comparison operators of `expect`, all driven by one table whose
 * row index is the enum value. `find_operator` picks the operator from a line's text,
 * `value_problem` judges the expected value alone, and `holds` tests it against the value found.
 * Regular expressions go through `compiled` on both paths: once to learn whether the pattern is
 * usable, and again for each search, since no compiled pattern is kept between calls.
 */
#include "verbs/expectation.h"

// Must stand before the include: PCRE2 maps its generic names to one code unit width, and 8 fits
// the bytes of a `std::string`.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace sim::verbs::expectation {
namespace {

using scenario::ExpectOperator;
using enum ExpectOperator;

// The JSON type the expected value must have; `any` leaves it unchecked by `value_problem`.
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

// Row i must hold enumerator i, because `row_of` indexes the table without searching; a swapped
// pair of rows stops the build.
constexpr bool in_operator_order() {
    for (std::size_t i = 0; i < std::size(s_operators); ++i)
        if (s_operators[i].op != static_cast<ExpectOperator>(i)) return false;
    return true;
}
static_assert(in_operator_order(), "one row for each ExpectOperator, in its order");

const OperatorRow& row_of(ExpectOperator op) { return s_operators[static_cast<std::size_t>(op)]; }

// Tells the two kinds apart by the first byte, so a new word operator has to begin with a
// lowercase letter and a symbol must not.
bool is_symbol(const char* word) { return word[0] < 'a' || word[0] > 'z'; }

// A compiled pattern, freed with it.
struct Pattern {
    pcre2_code* code = nullptr;
    explicit Pattern(pcre2_code* compiled) : code(compiled) {}
    // Copying is barred because two owners would free the same code twice.
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    ~Pattern() { pcre2_code_free(code); }
};

// Null means failure with the reason in `*error`, which is written without a check and so must not
// be null.
std::unique_ptr<Pattern> compiled(const std::string& pattern, std::string* error) {
    if (pattern.size() > max_pattern_length) {
        *error = "the pattern is longer than " + std::to_string(max_pattern_length) + " bytes";
        return nullptr;
    }
    int code = 0;
    PCRE2_SIZE offset = 0;
    // The length is passed, so a zero byte does not end the pattern. With PCRE2_MATCH_INVALID_UTF
    // a subject holding malformed UTF-8 is still searched instead of ending in an error.
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                         PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &code, &offset, nullptr);
    if (!compiled) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, sizeof message);
        *error = "the pattern is not a regular expression: " + std::string(reinterpret_cast<char*>(message)) +
                 " at offset " + std::to_string(offset);
        return nullptr;
    }
    return std::make_unique<Pattern>(compiled);
}

// Whether the pattern finds a match; a search that runs past its limits (a pattern
// that backtracks without end) finds none and says so.
bool search(const std::string& subject, const std::string& pattern, std::string* note) {
    std::string error;
    auto regex = compiled(pattern, &error);
    // A pattern that does not compile counts as no match, and its error text is dropped;
    // `value_problem` is where that text is reported.
    if (!regex) return false;
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, match_limit);
    pcre2_set_depth_limit(context, depth_limit);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(regex->code, nullptr);
    // Start offset 0 and no options let the match begin anywhere in the subject. A match answers
    // with a count of captures, hence the test for 0 or more below; failures are negative, and
    // plain "no match" leaves `note` untouched.
    int result = pcre2_match(regex->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, context);
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    if (result < 0 && result != PCRE2_ERROR_NOMATCH && note) *note = "the search for the pattern gave up at its limits";
    return result >= 0;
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

// The operator must begin at the first byte, as blanks are not skipped. For "<= 5" the row "<"
// fits with length 1, then "<=" replaces it with length 2, so the table's order does not decide.
// "<5" is accepted as "<", but "containsx" is not "contains".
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
        // The separator goes in before each word but the first; with nine rows, only i = 8 gets "
        // or ".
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
        // Compiled only to see whether it can be, then discarded. `get<std::string>` cannot throw
        // here, because a value that is not a string has returned above.
        if (!compiled(value.get<std::string>(), &error)) return error;
    }
    return std::nullopt;
}

// A type that does not suit the operator answers false, not an error, while `!=` is the exact
// negation of `==`. Only `~=` reads `tolerance`.
bool holds(ExpectOperator op, const json::Value& found, const json::Value& expected, double tolerance, std::string* note) {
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
        // The search is by bytes, so case counts and an empty expected string is found in every
        // string.
        if (found.is_string())
            return expected.is_string() &&
                   found.get_ref<const std::string&>().find(expected.get_ref<const std::string&>()) != std::string::npos;
        // One equal element is enough; an empty array, or a value that is neither string nor
        // array, falls through to false.
        if (found.is_array())
            for (const json::Value& element : found)
                if (json::equal_within(element, expected, exact_tolerance)) return true;
        return false;
    case matches:
        return found.is_string() && expected.is_string() &&
               search(found.get<std::string>(), expected.get<std::string>(), note);
    }
    return false;
}

}  // namespace sim::verbs::expectation
