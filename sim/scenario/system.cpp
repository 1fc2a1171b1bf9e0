/*
 * Works with the system a scenario runs on, meaning an OS version and an idiom. Text from lists
 * and conditions is parsed into values, with a reason returned at the first bad word. Conditions
 * are then tested against a System, and a scenario can be asked which system it sets or be copied
 * onto another one. Names are turned into idioms and back through springboard's traits, so both
 * directions rely on the same source.
 */
#include "scenario/system.h"

#include <algorithm>
#include <cctype>

#include "scenario/scenario.h"
#include "scenario/value_reader.h"
#include "springboard/models.h"

namespace sim::scenario {
namespace {

// A system of each major version the home screen models, as the add-on's gates
// split them (before 13, 13, 14, 15, after 15).
constexpr device::OSVersion s_os_versions[] = {{12, 5, 0}, {13, 7, 0}, {14, 8, 0}, {15, 0, 0}, {16, 2, 0}};

// Matches the whole name exactly, including case; nothing is returned for an unknown name, and the
// caller words the refusal.
std::optional<long> idiom_from_name(std::string_view name) {
    for (const springboard::IdiomTraits& traits : springboard::idiom_traits())
        if (name == traits.name) return traits.idiom;
    return std::nullopt;
}

// Two words may share a relation: "=" and "==" both mean equal. The word as typed is kept for
// messages.
struct RelationWord {
    std::string_view word;
    SystemCondition::Relation relation;
};

// Longest first, so that ">=" is not read as ">".
constexpr RelationWord s_relations[] = {
    {"<=", SystemCondition::Relation::less_equal}, {">=", SystemCondition::Relation::greater_equal},
    {"==", SystemCondition::Relation::equal},      {"!=", SystemCondition::Relation::not_equal},
    {"<", SystemCondition::Relation::less},        {">", SystemCondition::Relation::greater},
    {"=", SystemCondition::Relation::equal},
};

// Moves `at` past blanks and may leave it at the end of the text, which callers must check before
// they index.
void skip_spaces(std::string_view text, std::size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) ++at;
}

// One condition from `at`; the reason when it is not one.
std::optional<std::string> read_condition(std::string_view text, std::size_t& at, SystemCondition& condition) {
    // For "os >= 14" the letters give the subject "os", the operator is ">=", and the value is the
    // run up to the next blank, "14". On success `at` stands just after the value, ready for the
    // next condition.
    std::size_t start = at;
    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) ++at;
    std::string_view subject = text.substr(start, at - start);
    // The refusal quotes up to the next blank rather than just the letters, so "os2>=14" is
    // refused only later, for its missing operator, while "ios>=14" is quoted in full.
    if (subject == "os") condition.subject = SystemCondition::Subject::os;
    else if (subject == "idiom") condition.subject = SystemCondition::Subject::idiom;
    else return "expected os or idiom, not \"" + std::string(text.substr(start, text.find_first_of(" \t", start) - start)) + "\"";
    skip_spaces(text, at);
    const RelationWord* found = nullptr;
    // The first match wins, so this relies on the table's order. At the end of the text substr
    // gives an empty view, which matches no operator.
    for (const RelationWord& relation : s_relations)
        if (text.substr(at, relation.word.size()) == relation.word) {
            found = &relation;
            break;
        }
    if (!found) return "expected an operator (< <= > >= == !=) after " + std::string(subject);
    condition.relation = found->relation;
    at += found->word.size();
    skip_spaces(text, at);
    start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\r') ++at;
    std::string_view value = text.substr(start, at - start);
    if (value.empty()) return "the value is missing after " + std::string(subject) + std::string(found->word);
    // Rebuilt without the blanks, so "os >= 14" is shown as "os>=14" in messages and in
    // excluded_by's reason.
    condition.text = std::string(subject) + std::string(found->word) + std::string(value);
    if (condition.subject == SystemCondition::Subject::os) {
        auto version = device::parse_os_version(value);
        if (!version) return "bad version \"" + std::string(value) + "\" in " + condition.text + " (e.g. 14 or 14.8)";
        condition.os = *version;
        return std::nullopt;
    }
    auto idiom = idiom_from_name(value);
    if (!idiom) return "unknown idiom \"" + std::string(value) + "\" in " + condition.text + " (phone or pad)";
    // Idioms are plain numbers whose order has no meaning, so "idiom>pad" is refused even though
    // the name is known.
    if (found->relation != SystemCondition::Relation::equal && found->relation != SystemCondition::Relation::not_equal)
        return condition.text + ": an idiom is only equal or not (idiom=pad, idiom!=pad)";
    condition.idiom = *idiom;
    return std::nullopt;
}

template <typename T>
bool related(const T& a, const T& b, SystemCondition::Relation relation) {
    using enum SystemCondition::Relation;
    switch (relation) {
    case less: return a < b;
    case less_equal: return a <= b;
    case equal: return a == b;
    case not_equal: return a != b;
    case greater_equal: return a >= b;
    case greater: return a > b;
    }
    return false;
}

// A comma-separated list read word by word, in the order given, each value once.
template <typename T, typename Read, typename Refusal>
std::optional<std::vector<T>> parse_list(std::string_view text, const char* empty, std::string* error, Read read,
                                         Refusal refusal) {
    // The first word that `read` refuses discards the whole list, and `refusal` is called with
    // that word to explain it.
    std::vector<T> values;
    for (const std::string& word : split_commas(std::string(text))) {
        std::optional<T> value = read(word);
        if (!value) {
            *error = refusal(word);
            return std::nullopt;
        }
        // A repeated value is dropped and the first one keeps its place: "14.8,15.0,14.8" gives
        // 14.8, 15.0.
        if (std::find(values.begin(), values.end(), *value) == values.end()) values.push_back(*value);
    }
    if (values.empty()) {
        *error = empty;
        return std::nullopt;
    }
    return values;
}

}  // namespace

// The minor part is written even when zero, and the patch only when it is not: 15.0.0 gives
// "15.0", 14.8.1 gives "14.8.1". parse_os_list needs that dot to read the text back.
std::string os_text(const device::OSVersion& os) {
    std::string text = std::to_string(os.major) + "." + std::to_string(os.minor);
    if (os.patch) text += "." + std::to_string(os.patch);
    return text;
}

const char* idiom_name(long idiom) { return springboard::traits_of(idiom).name; }

std::string system_label(const System& system) { return os_text(system.os) + " " + idiom_name(system.idiom); }

// The label with a hyphen in place of the space, such as "14.8-pad", which keeps it one word.
std::string system_slug(const System& system) { return os_text(system.os) + "-" + idiom_name(system.idiom); }

// The span points at a static array, so it stays valid for the whole run.
std::span<const device::OSVersion> simulated_os_versions() { return s_os_versions; }
std::vector<long> simulated_idioms() {
    std::vector<long> idioms;
    for (const springboard::IdiomTraits& traits : springboard::idiom_traits()) idioms.push_back(traits.idiom);
    return idioms;
}

// The lower bound compares the version as a whole, while the upper bound applies to each part
// separately. A minor part above max_os_part is therefore refused even under a small major one.
bool os_in_range(const device::OSVersion& os) {
    return !(os < oldest_os) && os.major <= max_os_part && os.minor <= max_os_part && os.patch <= max_os_part;
}

std::optional<std::vector<device::OSVersion>> parse_os_list(std::string_view text, std::string* error) {
    return parse_list<device::OSVersion>(text, "no OS version given", error, [](const std::string& word) {
        // A version must parse, be in range and contain a dot. A bare "14" is refused here,
        // although a condition's message offers it as an example.
        auto version = device::parse_os_version(word);
        if (version && !os_in_range(*version)) return std::optional<device::OSVersion>();
        return word.find('.') == std::string::npos ? std::nullopt : version;
    }, [](const std::string& word) {
        // `read` gives no reason, so the word is parsed again to find it: a dotted version that
        // parses can only have failed on its range. "11.4" is out of range, while "14" and "abc"
        // are bad versions.
        if (device::parse_os_version(word) && word.find('.') != std::string::npos)
            return "OS version " + word + " is out of range (12.0 to 99.99.99)";
        return "bad OS version \"" + word + "\" (major.minor, e.g. 14.8)";
    });
}

std::optional<std::vector<long>> parse_idiom_list(std::string_view text, std::string* error) {
    return parse_list<long>(text, "no idiom given", error, idiom_from_name,
                            [](const std::string& word) { return "unknown idiom \"" + word + "\" (phone or pad)"; });
}

std::optional<std::vector<SystemCondition>> parse_conditions(std::string_view text, std::string* error) {
    std::vector<SystemCondition> conditions;
    std::size_t at = 0;
    skip_spaces(text, at);
    // Each pass either moves `at` forward or returns, so the loop ends. Blanks are skipped before
    // the test, so trailing ones are not read as another condition.
    while (at < text.size()) {
        SystemCondition condition;
        if (auto problem = read_condition(text, at, condition)) {
            *error = *problem;
            return std::nullopt;
        }
        conditions.push_back(std::move(condition));
        skip_spaces(text, at);
    }
    if (conditions.empty()) {
        *error = "expected a condition such as os>=14 or idiom=pad";
        return std::nullopt;
    }
    return conditions;
}

// Only the field that matches the subject is compared; read_condition leaves the other one unset.
bool holds(const SystemCondition& condition, const System& system) {
    if (condition.subject == SystemCondition::Subject::os) return related(system.os, condition.os, condition.relation);
    return related(system.idiom, condition.idiom, condition.relation);
}

// The last os or idiom line wins, and a part that no line sets keeps System's default.
System system_of(const Scenario& scenario) {
    System system;
    for (const Command& command : scenario.commands) {
        if (command.verb == Verb::os) system.os = command.os;
        if (command.verb == Verb::idiom) system.idiom = command.idiom;
    }
    return system;
}

// Works on a copy. Every os and idiom line is overwritten, its source text included, so that
// messages show the system really used. Lines from `only` are kept, so excluded_by can still
// reject the new system.
Scenario on_system(const Scenario& scenario, const System& system) {
    Scenario moved = scenario;
    bool has_os = false, has_idiom = false;
    for (Command& command : moved.commands) {
        if (command.verb == Verb::os) {
            command.os = system.os;
            command.source = "os " + os_text(system.os);
            has_os = true;
        }
        if (command.verb == Verb::idiom) {
            command.idiom = system.idiom;
            command.source = std::string("idiom ") + idiom_name(system.idiom);
            has_idiom = true;
        }
    }
    // Settings the scenario lacks are collected first, because inserting during the loop above
    // would invalidate its iterators. Their line stays 0, as they come from no line of the file.
    std::vector<Command> added;
    if (!has_os) {
        Command& os = added.emplace_back();
        os.verb = Verb::os;
        os.os = system.os;
        os.source = "os " + os_text(system.os);
    }
    if (!has_idiom) {
        Command& idiom = added.emplace_back();
        idiom.verb = Verb::idiom;
        idiom.idiom = system.idiom;
        idiom.source = std::string("idiom ") + idiom_name(system.idiom);
    }
    // Placed at the front because device settings must come before boot.
    moved.commands.insert(moved.commands.begin(), added.begin(), added.end());
    return moved;
}

// All conditions must hold, across all commands. The first that fails is returned as written after
// `only`, such as "only os>=14"; nothing means the system is allowed.
std::optional<std::string> excluded_by(const Scenario& scenario, const System& system) {
    for (const Command& command : scenario.commands)
        for (const SystemCondition& condition : command.conditions)
            if (!holds(condition, system)) return "only " + condition.text;
    return std::nullopt;
}

}  // namespace sim::scenario
