/*
 * Turns scenario text into a list of Commands, line by line, and stops at the first mistake. Each
 * line is split into words, its first word is looked up in a table that gives the Verb and its
 * place relative to `boot`, and parse_arguments fills in the rest. The place and duplicate-app
 * checks depend on what earlier lines held, so lines must be handled in file order. Reading from a
 * path ends in the same parser, with the file's folder as the base for host paths.
 */
#include "scenario/scenario_parser.h"

#include <fstream>
#include <map>
#include <sstream>

#include "scenario/line_parser.h"
#include "scenario/tokenizer.h"

namespace sim::scenario {
namespace {

// `anywhere` overrides `before_boot`: without it, true means the word must come before the boot
// line and false means it must come after. `step` has it set, so it passes on both sides.
struct VerbName {
    const char* word;
    Verb verb;
    bool before_boot;  // a device setting
    bool anywhere;
};

// Commands spelled as one word.
const VerbName s_verbs[] = {
    {"os", Verb::os, true, false},
    {"idiom", Verb::idiom, true, false},
    {"screen", Verb::screen, true, false},
    {"app", Verb::app, true, false},
    {"file", Verb::file, true, false},
    {"remove", Verb::remove, true, false},
    {"without-class", Verb::without_class, true, false},
    {"keepalive", Verb::keepalive, true, false},
    {"boot", Verb::boot, true, false},
    {"wait", Verb::wait, false, false},
    {"touch", Verb::touch_down, false, false},
    {"tap", Verb::tap, false, false},
    {"doubletap", Verb::doubletap, false, false},
    {"longpress", Verb::longpress, false, false},
    {"drag", Verb::drag, false, false},
    {"switcher", Verb::switcher, false, false},
    {"home", Verb::home, false, false},
    {"longpress-card", Verb::longpress_card, false, false},
    {"quickaction", Verb::quickaction, false, false},
    {"button", Verb::button, false, false},
    {"title", Verb::title_tap, false, false},
    {"stretch", Verb::stretch_drag, false, false},
    {"orientation", Verb::orientation, false, false},
    {"statusbar", Verb::statusbar, false, false},
    {"layers", Verb::layers, false, false},
    {"scene", Verb::scene, false, false},
    {"launch", Verb::launch, false, false},
    {"terminate", Verb::terminate, false, false},
    {"state", Verb::state, false, false},
    {"tree", Verb::tree, false, false},
    {"screenshot", Verb::screenshot, false, false},
    {"expect", Verb::expect, false, false},
    {"step", Verb::step, false, true},
};

}  // namespace

bool Scenario::boots() const {
    for (const Command& command : commands)
        if (command.verb == Verb::boot) return true;
    return false;
}

ParseOutcome parse_scenario(std::string_view text, const std::string& file_name, const std::filesystem::path& folder) {
    ParseOutcome outcome;
    Scenario scenario;
    scenario.file = file_name;
    // Zero means no boot line yet; line numbers start at 1, so it cannot be mistaken for a real
    // line.
    int boot_line = 0;
    std::map<std::string, int> app_lines;
    int line_number = 0;
    std::size_t start = 0;
    // Reads line_number when called, so the message names the line being parsed. The scenario is
    // not moved into the outcome until the end, so an error carries no partial result.
    auto error = [&](const std::string& message) {
        outcome.error = file_name + ":" + std::to_string(line_number) + ": " + message;
        return outcome;
    };
    // `<=` lets the text after the last newline count as a line, even when empty. For "boot\n" (5
    // bytes) the first pass sets start to 5, the second reads an empty line and sets start to 6,
    // which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++line_number;

        Tokens tokens = tokenize(line);
        if (!tokens.error.empty()) return error(tokens.error);
        if (tokens.words.empty()) continue;
        const std::string& word = tokens.words[0].text;
        const VerbName* found = nullptr;
        // A quoted first word is never a command, so "tap" in quotes is reported as unknown.
        if (!tokens.words[0].quoted)
            for (const VerbName& name : s_verbs)
                if (word == name.word) found = &name;
        if (!found) return error("unknown command \"" + word + "\"");

        Command command;
        command.verb = found->verb;
        command.line = line_number;
        command.source = trim(strip_comment(line));
        std::string problem;
        // Arguments are checked before the place, so a line wrong in both ways reports its
        // arguments.
        if (!parse_arguments(command, tokens.words, line, folder, &problem)) return error(problem);

        if (!found->anywhere) {
            if (found->before_boot && boot_line) {
                return error(word == "boot" ? "the device has already booted (line " + std::to_string(boot_line) + ")"
                                            : word + " after boot: device settings come before the boot line (" +
                                                  std::to_string(boot_line) + ")");
            }
            if (!found->before_boot && !boot_line) return error(word + " before boot: the device has not booted yet");
        }
        // Set after the place check, so the boot line itself passes. A second boot then fails
        // there, because boot counts as a device setting.
        if (command.verb == Verb::boot) boot_line = line_number;
        if (command.verb == Verb::app) {
            // emplace keeps the first entry for an identifier, so the message points to the line
            // that installed the app first.
            auto [it, inserted] = app_lines.emplace(command.app.bundle_identifier, line_number);
            if (!inserted)
                return error("app " + command.app.bundle_identifier + " is already installed (line " +
                             std::to_string(it->second) + ")");
        }
        scenario.commands.push_back(std::move(command));
    }
    outcome.scenario = std::move(scenario);
    return outcome;
}

ParseOutcome parse_scenario_file(const std::filesystem::path& path) {
    ParseOutcome outcome;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        outcome.error = path.string() + ": cannot read: it is a folder";
        return outcome;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        outcome.error = path.string() + ": cannot read: " + (std::filesystem::exists(path, ec) ? "permission denied" : "no such file");
        return outcome;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::filesystem::path folder = path.parent_path();
    // A bare file name has an empty parent path; "." stands for the current folder.
    if (folder.empty()) folder = ".";
    return parse_scenario(text.str(), path.string(), folder);
}

}  // namespace sim::scenario
