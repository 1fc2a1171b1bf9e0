/*
 * Builds the scenario language's help text from the verb table, so a verb's help appears here
 * through its own row. `language_help` puts the sections between a fixed introduction and closing,
 * picking rows by when they may run, and `append_help_line` lays each entry out in two columns by
 * way of `append_lines`.
 */
#include "verbs/language_help.h"

#include <string_view>

#include "verbs/verb_table.h"

namespace sim::verbs {
namespace {

// The limits are plain text, not taken from the parsers, so a changed range must be changed here
// too.
constexpr const char* s_introduction = R"(
scenario language: one command per line; '#' starts a comment; words are split by
spaces; "double quotes" hold text with spaces. Points are screen points.
Numbers: X Y, DX DY and a frame's X,Y from -10000 to 10000 points; a frame's W,H
above 0 up to 10000; window numbers N from 0 to 1000000; the others as their lines
say. A number outside its range stops the scenario before anything runs.
)";

constexpr const char* s_closing = R"(
A line that cannot be done stops the run with FILE:LINE: what is wrong on standard
error and exit status 1; files written before it stay.
)";

// One group of verbs, chosen by `when`. The headings bring their own leading blank line, and an
// empty footer prints nothing.
struct Section {
    When when;
    const char* heading;
    const char* footer;
};

// Sections print in this order; a row whose `when` had no entry here would be left out of the
// help.
const Section s_sections[] = {
    {When::before_boot, "\nbefore boot (device settings; nothing runs yet):\n", ""},
    {When::after_boot,
     "\nafter boot, with what each does to the clock (every touch event is one main-queue\n"
     "turn; work that falls due while the clock advances runs on the way; after each\n"
     "command the work due at that instant runs):\n",
     "  (reading commands take no time)\n"},
    {When::anywhere, "\nbefore or after boot:\n", ""},
};

// Usages stand two spaces in; texts start at this column.
constexpr std::size_t s_indent = 2;
// Counted from 0, which leaves 31 - 2 = 29 characters for a usage.
constexpr std::size_t s_text_column = 31;

// Each line of `text`, the first after `first`, the others after `others`.
void append_lines(std::string& out, std::string_view text, std::string_view first, std::string_view others) {
    // Has no end condition, so even an empty text gives one line holding its lead.
    for (std::string_view lead = first;; lead = others) {
        std::size_t end = text.find('\n');
        out += lead;
        out += text.substr(0, end);
        out += '\n';
        // Must come before the prefix is removed: `npos + 1` wraps to 0, and the loop would never
        // end.
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// A usage that fits the left column shares its line with the text; one that
// fills it exactly keeps two spaces; a longer one has its own lines.
void append_help_line(std::string& out, const HelpLine& line) {
    const std::string indent(s_indent, ' ');
    const std::string text_indent(s_text_column, ' ');
    const std::string_view usage = line.usage;
    const std::size_t width = s_text_column - s_indent;
    if (usage.find('\n') != std::string_view::npos || usage.size() > width) {
        append_lines(out, usage, indent, indent);
        append_lines(out, line.text, text_indent, text_indent);
        return;
    }
    std::string left = indent + std::string(usage);
    // "terminate ID" has 12 characters and gets 17 spaces, so its text starts at column 31. A
    // usage of 29 gets 2, and its first text line starts at column 33. Longer ones have returned
    // above, so the subtraction cannot wrap.
    left.append(usage.size() < width ? width - usage.size() : 2, ' ');
    append_lines(out, line.text, left, text_indent);
}

}  // namespace

std::string language_help() {
    std::string out = s_introduction;
    for (const Section& section : s_sections) {
        out += section.heading;
        // Walks the whole table once per section, which keeps the table's order within each; help
        // slots with a null `usage` are skipped.
        for (const VerbRow& row : verb_rows())
            if (row.when == section.when)
                for (const HelpLine& line : row.help)
                    if (line.usage) append_help_line(out, line);
        out += section.footer;
    }
    return out + s_closing;
}

}  // namespace sim::verbs
