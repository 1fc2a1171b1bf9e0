#pragma once

// The scenario language as one table, a row per verb: the word its line starts
// with, where it may stand (before `boot`, after it, or anywhere), what it does to
// the device and its clock, its lines in --help, and its handlers: how its words
// are read, how it runs, how the summary tells it. The parser, the runner and the
// help all read the rows; a new verb is a row here (and its Verb) and its handlers
// in the file of its family.
//
// Thread rule: constant data.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scenario/arguments.h"
#include "scenario/scenario.h"

namespace sim::runner {
class Session;
}

namespace sim::verbs {

enum class When { before_boot, after_boot, anywhere };

// What a command does, which decides how the runner brackets it.
enum class Effect {
    configures,  // a device setting, gathered before boot, or a device file, changed
                 // where it stands (after boot the device sees it at its next read);
                 // takes no time
    boots,       // boots the device, which runs what is due then; the clock reads 0 from here
    acts,        // a person or the system acts: the summary tells it, and after it the work
                 // due at that instant runs; the clock moves as its help line says
    reads,       // reads the device (state, tree, screenshot, expect); takes no time
    marks,       // marks the story (step); takes no time
};

struct Handlers {
    // Reads the line's arguments into the command, choosing its verb where the
    // second word does; false once the reason is recorded. Only the first row of
    // a word has one: it is the word's.
    bool (*parse)(scenario::Arguments& arguments, scenario::Command& command) = nullptr;
    // Why the line may not follow the ones before it, checked once it stands in its
    // place; null for verbs without such a rule.
    std::optional<std::string> (*admit)(const scenario::Command& command, const scenario::Scenario& before) = nullptr;
    // Does it; false once the session has reported why.
    bool (*run)(runner::Session& session, const scenario::Command& command) = nullptr;
    // The command in words for the summary, read before it runs (verbs that act).
    std::string (*tell)(const scenario::Command& command) = nullptr;
};

// A line of --help: the usage in the left column, what it does (and its share of
// the clock) in the right one; '\n' continues either on the next line.
struct HelpLine {
    const char* usage = nullptr;
    const char* text = nullptr;
};

struct VerbRow {
    scenario::Verb verb;
    const char* word;
    When when;
    Effect effect;
    const Handlers* handlers;
    // Its lines in --help; none where a row before it speaks for it (home under
    // switcher, the touch phases under touch down).
    HelpLine help[2];
};

// The parse of verbs that take no arguments.
bool parse_no_arguments(scenario::Arguments& arguments, scenario::Command& command);

// The rows, in the Verb enumeration's order and the order of --help.
std::span<const VerbRow> verb_rows();
const VerbRow& verb_row(scenario::Verb verb);
// The row that owns a command word (the first of its rows), or null.
const VerbRow* find_verb(std::string_view word);
// Every command word once, in the table's order.
std::span<const std::string_view> verb_words();

}  // namespace sim::verbs
