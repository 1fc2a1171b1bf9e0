/*
 * Turns scenario text into a list of commands in one pass and stops at the first error. A line is
 * split into words, its verb is looked up in the table, the verb's own handler fills the Command,
 * and then the place and the earlier commands are checked before it is appended. The public
 * functions share this loop and differ in the boot state they start it with and in what they
 * accept afterwards.
 */
#include "verbs/scenario_parser.h"

#include "scenario/arguments.h"
#include "scenario/nearest_word.h"
#include "scenario/scenario_source.h"
#include "scenario/tokenizer.h"
#include "verbs/verb_table.h"

namespace sim::verbs {
namespace {

using scenario::Arguments;
using scenario::Command;
using scenario::Scenario;
using scenario::Tokens;

// Why a verb may not stand where it does, given the boot line so far (0: none; -1:
// the device is running already).
std::optional<std::string> misplaced(const VerbRow& row, const std::string& word, int boot_line) {
    // Must come before the next test, because -1 is non-zero as well and would be printed as a
    // line number.
    if (row.when == When::before_boot && boot_line < 0) return word + ": the device is running already";
    if (row.when == When::before_boot && boot_line) {
        if (row.effect == Effect::boots) return "the device has already booted (line " + std::to_string(boot_line) + ")";
        return word + " after boot: device settings come before the boot line (" + std::to_string(boot_line) + ")";
    }
    // Only 0 is refused here: both a real line number and -1 mean that a device is there.
    if (row.when == When::after_boot && !boot_line) return word + " before boot: the device has not booted yet";
    return std::nullopt;
}

// Parses the lines as a scenario whose boot, when `boot_line` is not 0, came
// before them.
ParseOutcome parse_lines(std::string_view text, const std::string& file_name, const std::filesystem::path& folder,
                         int boot_line) {
    ParseOutcome outcome;
    Scenario scenario;
    scenario.file = file_name;
    int line_number = 0;
    std::size_t start = 0;
    // Returns the outcome with its scenario still unset: that member is filled only after the last
    // line, so an error never comes with half a scenario.
    auto error = [&](const std::string& message) {
        outcome.error = file_name + ":" + std::to_string(line_number) + ": " + message;
        return outcome;
    };
    // The `<=` together with the `size() + 1` below makes the last line count even without a
    // newline at its end. Setting start to size() there would find the same end again and loop
    // forever.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++line_number;

        Tokens tokens = scenario::tokenize(line);
        if (!tokens.error.empty()) return error(tokens.error);
        if (tokens.words.empty()) continue;
        const std::string& word = tokens.words[0].text;
        // A quoted first word is never a verb, so `"boot"` is reported as an unknown command.
        const VerbRow* found = tokens.words[0].quoted ? nullptr : find_verb(word);
        if (!found) return error("unknown command \"" + word + "\"" + scenario::did_you_mean(word, verb_words()));

        Command command;
        // Set before the handler runs, since a handler shared by several verbs reads it to know
        // which one it serves.
        command.verb = found->verb;
        command.line = line_number;
        command.source = scenario::trim(scenario::strip_comment(line));
        Arguments arguments(tokens.words, line, folder);
        if (!found->handlers->parse(arguments, command)) return error(arguments.error());
        // Looked up from the command and not taken from `found`, because the handler had the
        // command by reference.
        const VerbRow& row = verb_row(command.verb);
        // Comes after parsing, so a line that is both malformed and out of place is reported as
        // malformed.
        if (auto problem = misplaced(row, word, boot_line)) return error(*problem);
        if (row.handlers->admit)
            if (auto problem = row.handlers->admit(command, scenario)) return error(*problem);
        // Set only after the place check, or the first boot would be refused as a second one.
        if (row.effect == Effect::boots) boot_line = line_number;
        scenario.commands.push_back(std::move(command));
    }
    outcome.scenario = std::move(scenario);
    return outcome;
}

}  // namespace

// Starts with 0, no boot seen yet, so settings are welcome and actions wait for a boot line.
ParseOutcome parse_scenario(std::string_view text, const std::string& file_name, const std::filesystem::path& folder) {
    return parse_lines(text, file_name, folder, 0);
}

ParseOutcome parse_after_boot(std::string_view text, const std::string& file_name, const std::filesystem::path& folder) {
    return parse_lines(text, file_name, folder, -1);
}

ParseOutcome parse_live_command(std::string_view line, const std::string& file_name) {
    ParseOutcome outcome;
    // Checked up front because parse_lines would accept several lines and number them.
    if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos) {
        outcome.error = file_name + ": one line is needed";
        return outcome;
    }
    // Host paths would be taken from the simulator's folder: no verb that acts has one.
    outcome = parse_lines(line, file_name, ".", -1);
    if (!outcome.scenario) return outcome;
    const auto& commands = outcome.scenario->commands;
    // A blank line or a bare comment parses well but gives no command, hence the test of the size
    // before commands[0] is read.
    if (commands.size() != 1 || verb_row(commands[0].verb).effect != Effect::acts) {
        outcome.error = file_name + ": " + (commands.empty() ? std::string("no command") :
                        "`" + commands[0].source + "` does not act on a running device");
        // Drops the parsed command, so that a caller who tests only `scenario` sees the failure.
        outcome.scenario.reset();
    }
    return outcome;
}

ParseOutcome parse_scenario_file(const std::filesystem::path& path) {
    scenario::ScenarioSource source = scenario::read_scenario_source(path.string());
    if (!source.text) {
        ParseOutcome outcome;
        outcome.error = source.error;
        return outcome;
    }
    if (path == "-") return parse_scenario(*source.text, scenario::standard_input_name, ".");
    // Host paths are relative to the scenario's own folder: "runs/a.txt" gives "runs", while a
    // bare "a.txt" has an empty parent and needs "." instead.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    return parse_scenario(*source.text, path.string(), folder);
}

}  // namespace sim::verbs
