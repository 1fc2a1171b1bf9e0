/*
 * Turns the results of a scenario's runs into a table and renders that table as text and as JSON.
 * The scenario is first cut into line spans, one per step; from these and the columns' records
 * come the expectation rows, then the part rows that sum them up, then the parts with their files
 * and the differences among systems of one idiom. Cells, states and pictures are stored by column
 * index, so the columns must be settled before fill_matrix and keep their order afterwards.
 * matrix_text and matrix_json only read the filled matrix.
 */
#include "suite/matrix_table.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "json/json_writer.h"
#include "verbs/verb_table.h"

namespace sim::suite {

namespace fs = std::filesystem;
using scenario::Command;
using scenario::Verb;

namespace {

// The slack given to json::equal_within, both for the values expectations found and for state
// differences compared between parts.
constexpr double s_tolerance = 1e-9;
// Column and label widths of the printed table, in characters.
constexpr std::size_t s_cell_limit = 24;
constexpr std::size_t s_label_limit = 52;
// Differences printed for each part; matrix.json has them all.
constexpr std::size_t s_printed_differences = 12;

// Characters, not bytes, for lining columns up.
std::size_t text_width(const std::string& text) {
    // A UTF-8 continuation byte has 10 as its top two bits and is not counted, so "é", two bytes
    // long, has width 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string cut(const std::string& text, std::size_t limit) {
    if (text_width(text) <= limit) return text;
    std::size_t width = 0, at = 0;
    for (; at < text.size(); ++at) {
        // The ellipsis takes one place, so limit - 1 characters are kept: "abcdef" with a limit of
        // 4 stops at "d" and gives "abc…". The loop breaks only where a character begins, so none
        // is split.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && ++width > limit - 1) break;
    }
    return text.substr(0, at) + "…";
}

std::string padded(const std::string& text, std::size_t width) {
    std::size_t have = text_width(text);
    return have >= width ? text : text + std::string(width - have, ' ');
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Where each part starts and ends, by line.
struct PartSpan {
    int part = 0;
    int first_line = 0;  // the step line (part 0: 0)
    int last_line = 0;   // the line before the next step (or the last line)
    std::string title;
    // Set once a command after boot does more than configure; it decides whether part 0 is kept
    // when the scenario has steps.
    bool acts_after_boot = false;
};

std::vector<PartSpan> part_spans(const scenario::Scenario& scenario) {
    std::vector<PartSpan> spans(1);
    bool steps = false, booted = false;
    for (const Command& command : scenario.commands) {
        if (command.verb == Verb::step) {
            steps = true;
            // The part reaches right up to the step line, so lines without a command still belong
            // to it.
            spans.back().last_line = command.line - 1;
            // Part 0 is in the vector until the loop ends, so its size is the next step's number.
            // Removing part 0 later does not renumber the steps.
            spans.push_back({static_cast<int>(spans.size()), command.line, command.line, command.name, booted});
            continue;
        }
        if (command.verb == Verb::boot) booted = true;
        else if (booted && verbs::verb_row(command.verb).effect != verbs::Effect::configures) spans.back().acts_after_boot = true;
        spans.back().last_line = std::max(spans.back().last_line, command.line);
    }
    spans.front().title = steps ? "before the first step" : "the scenario";
    // A part 0 that only sets the device up has nothing to show.
    if (steps && !spans.front().acts_after_boot) spans.erase(spans.begin());
    return spans;
}

// The line of a crash, 0 when unknown.
int crash_line(const SystemRunResult& result) {
    // A missing report, a missing key and a value that is not an integer all count as unknown, and
    // the conversion below runs only on an integer.
    if (!result.crash || !result.crash->contains("line") || !(*result.crash)["line"].is_number_integer()) return 0;
    return (*result.crash)["line"].get<int>();
}

MatrixCell expect_cell(const MatrixColumn& column, int line) {
    MatrixCell cell;
    const auto& expectations = column.result.record.expectations;
    // A recorded expectation counts even if the run crashed later. Without a record, a crash marks
    // the cell crashed; otherwise the cell keeps its default.
    if (auto found = expectations.find(line); found != expectations.end()) {
        cell.result = found->second.held ? CellResult::pass : CellResult::fail;
        cell.found = found->second.found;
        cell.message = found->second.message;
    } else if (column.result.outcome == Outcome::crashed) {
        cell.result = CellResult::crashed;
        cell.message = column.result.message;
    }
    return cell;
}

// Decides one part's cell for one system by testing in order: a crash, a stop, then the part's
// expectations. The first test that applies returns, so changing the order changes the results.
// expect_rows must already hold a cell for this column.
MatrixCell part_cell(const MatrixColumn& column, const PartSpan& span, const std::vector<MatrixRow>& expect_rows,
                     std::size_t column_index) {
    MatrixCell cell;
    const SystemRunResult& result = column.result;
    // The record has an entry for this part, which is taken as proof that the run got to its end.
    const bool reached_end = result.record.parts.count(span.part) > 0;
    if (result.outcome == Outcome::crashed) {
        int at = crash_line(result);
        if ((at > 0 && at <= span.last_line) || (at == 0 && !reached_end)) {
            cell.result = CellResult::crashed;
            cell.message = result.message;
            return cell;
        }
    }
    if (result.record.stop) {
        const auto& [at, message] = *result.record.stop;
        // The stop lies in this part, so the part fails and keeps the line, which cell_text prints
        // as in "fail at 7".
        if (at >= span.first_line && at <= span.last_line) {
            cell.result = CellResult::fail;
            cell.stopped_at = at;
            cell.message = message;
            return cell;
        }
        if (at > 0 && at < span.first_line) return cell;  // never got here
        // A stop without a line cannot be placed, so it fails the parts whose end was not
        // recorded.
        if (at == 0 && !reached_end) {
            cell.result = CellResult::fail;
            cell.message = message;
            return cell;
        }
    }
    // Still possible here when the crash has a line beyond this part and yet the part's end was
    // not recorded.
    if (result.outcome == Outcome::crashed && !reached_end) {
        cell.result = CellResult::crashed;
        cell.message = result.message;
        return cell;
    }
    cell.result = CellResult::pass;
    // The first expectation of the part that is not a pass fails the part and lends its message;
    // one that was not run counts as well.
    for (const MatrixRow& row : expect_rows)
        if (row.part == span.part && row.cells[column_index].result != CellResult::pass) {
            cell.result = CellResult::fail;
            cell.message = row.cells[column_index].message;
            break;
        }
    return cell;
}

// Compares each evaluated cell with the first evaluated one. Cells that crashed or were not run
// say nothing about values and are passed over, while a found value against none counts as a
// difference.
bool values_differ(const std::vector<MatrixCell>& cells) {
    const MatrixCell* first = nullptr;
    for (const MatrixCell& cell : cells) {
        if (cell.result != CellResult::pass && cell.result != CellResult::fail) continue;
        if (!first) {
            first = &cell;
            continue;
        }
        if (cell.found.has_value() != first->found.has_value()) return true;
        if (cell.found && !json::equal_within(*cell.found, *first->found, s_tolerance)) return true;
    }
    return false;
}

std::optional<json::Value> read_state(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Parsing with exceptions turned off gives a discarded value for malformed text, so a broken
    // file and one that cannot be opened both end as no state.
    json::Value value = json::Value::parse(text.str(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

void fill_parts(const std::vector<PartSpan>& spans, Matrix& matrix) {
    for (const PartSpan& span : spans) {
        MatrixPart& part = matrix.parts.emplace_back();
        part.part = span.part;
        part.line = span.first_line;
        part.title = span.title;
        std::vector<std::optional<json::Value>> states;
        for (const MatrixColumn& column : matrix.columns) {
            const auto& parts = column.result.record.parts;
            std::optional<fs::path> state, picture;
            if (auto found = parts.find(span.part); found != parts.end()) {
                state = found->second.state;
                picture = found->second.picture;
            }
            // An entry is added even when the system has no file, which keeps states and pictures
            // aligned with the columns.
            part.states.push_back(state);
            part.pictures.push_back(picture);
            states.push_back(state ? read_state(*state) : std::nullopt);
        }
        // Systems of one idiom are compared among themselves: every frame of a phone
        // differs from a pad's.
        std::vector<long> idioms;
        for (const MatrixColumn& column : matrix.columns)
            if (std::find(idioms.begin(), idioms.end(), column.system.idiom) == idioms.end()) idioms.push_back(column.system.idiom);
        for (long idiom : idioms) {
            // Keeps one slot per column and puts null for systems of another idiom or without a
            // state. A shorter list would shift the system indexes in the resulting groups, which
            // are later used to look up columns and labels.
            std::vector<const json::Value*> compared;
            for (std::size_t i = 0; i < states.size(); ++i)
                compared.push_back(states[i] && matrix.columns[i].system.idiom == idiom ? &*states[i] : nullptr);
            for (StateDifference& difference : state_differences(compared)) part.differences.push_back(std::move(difference));
        }
    }
}

std::string relative_text(const fs::path& path, const fs::path& folder) {
    // lexically_relative works on the text of the paths without touching the disk:
    // /out/a/state.json seen from /out becomes a/state.json. It gives an empty path when no
    // relative form exists, and then the path is kept whole.
    fs::path inside = path.lexically_relative(folder);
    return (inside.empty() ? path : inside).generic_string();
}

std::string part_name(const MatrixPart& part) {
    return part.part ? "step " + std::to_string(part.part) + " " + quoted(part.title) : part.title;
}

// Two differences are alike when the path, the grouping of the systems and the groups' values all
// agree. The groups are compared position by position, so the same groups in another order count
// as different.
bool same_groups(const StateDifference& a, const StateDifference& b) {
    if (a.path != b.path || a.groups.size() != b.groups.size()) return false;
    for (std::size_t i = 0; i < a.groups.size(); ++i) {
        const ValueGroup &x = a.groups[i], &y = b.groups[i];
        if (x.systems != y.systems || x.value.has_value() != y.value.has_value()) return false;
        if (x.value && !json::equal_within(*x.value, *y.value, s_tolerance)) return false;
    }
    return true;
}

bool listed_alike(const std::vector<StateDifference>& list, const StateDifference& difference) {
    return std::any_of(list.begin(), list.end(), [&](const StateDifference& d) { return same_groups(d, difference); });
}

}  // namespace

const char* cell_word(CellResult result) {
    switch (result) {
    case CellResult::pass: return "pass";
    case CellResult::fail: return "fail";
    case CellResult::crashed: return "crashed";
    case CellResult::not_run: return "-";
    }
    return "-";
}

std::string cell_text(const MatrixRow& row, const MatrixCell& cell) {
    std::string text = cell_word(cell.result);
    // Adds to the word only what the row needs: the stop line for a part, as in "fail at 12", and
    // the found value for an expectation, but only when the systems disagree about it. An
    // evaluated cell without a value then reads "pass none" or "fail none".
    if (row.kind == MatrixRow::Kind::part && cell.stopped_at) text += " at " + std::to_string(cell.stopped_at);
    if (row.kind == MatrixRow::Kind::expect && row.values_differ &&
        (cell.result == CellResult::pass || cell.result == CellResult::fail))
        text += " " + (cell.found ? json::write(*cell.found, json::Style::compact) : std::string("none"));
    return cut(text, s_cell_limit);
}

void fill_matrix(const scenario::Scenario& scenario, Matrix& matrix) {
    const std::vector<PartSpan> spans = part_spans(scenario);
    auto span_of = [&](int line) {
        int part = spans.empty() ? 0 : spans.front().part;
        for (const PartSpan& span : spans)
            if (line >= span.first_line) part = span.part;
        return part;
    };
    // Built before the part rows, because part_cell reads them; they are copied in beneath their
    // part afterwards.
    std::vector<MatrixRow> expect_rows;
    for (const Command& command : scenario.commands) {
        if (command.verb != Verb::expect) continue;
        MatrixRow& row = expect_rows.emplace_back();
        row.kind = MatrixRow::Kind::expect;
        row.line = command.line;
        row.part = span_of(command.line);
        row.label = std::to_string(command.line) + "  " + command.source;
        for (const MatrixColumn& column : matrix.columns) row.cells.push_back(expect_cell(column, command.line));
        row.values_differ = values_differ(row.cells);
    }
    matrix.rows.clear();
    for (const PartSpan& span : spans) {
        MatrixRow& row = matrix.rows.emplace_back();
        row.kind = MatrixRow::Kind::part;
        row.line = span.first_line;
        row.part = span.part;
        row.label = span.part ? "step " + std::to_string(span.part) + " " + quoted(span.title) : span.title;
        for (std::size_t i = 0; i < matrix.columns.size(); ++i)
            row.cells.push_back(part_cell(matrix.columns[i], span, expect_rows, i));
        for (const MatrixRow& expect : expect_rows)
            if (expect.part == span.part) matrix.rows.push_back(expect);
    }
    fill_parts(spans, matrix);
}

std::string matrix_text(const Matrix& matrix) {
    std::vector<std::string> labels;
    for (const MatrixColumn& column : matrix.columns) labels.push_back(column.label);
    std::size_t label_width = 0;
    // Expect rows are printed two spaces further in, so their labels need that much more room.
    for (const MatrixRow& row : matrix.rows)
        label_width = std::max(label_width, text_width(cut(row.label, s_label_limit)) + (row.kind == MatrixRow::Kind::expect ? 2 : 0));
    // The head in two lines, the OS above the idiom, keeps the columns narrow.
    std::vector<std::string> heads[2];
    std::vector<std::size_t> widths;
    for (std::size_t i = 0; i < matrix.columns.size(); ++i) {
        heads[0].push_back(scenario::os_text(matrix.columns[i].system.os));
        heads[1].push_back(scenario::idiom_name(matrix.columns[i].system.idiom));
        std::size_t width = std::max(text_width(heads[0][i]), text_width(heads[1][i]));
        // Measures the same cell_text that is printed below, already cut, so a column is as wide
        // as its widest entry or head.
        for (const MatrixRow& row : matrix.rows) width = std::max(width, text_width(cell_text(row, row.cells[i])));
        widths.push_back(width);
    }
    std::ostringstream out;
    for (const auto& head : heads) {
        std::string line = padded("", label_width);
        for (std::size_t i = 0; i < head.size(); ++i) line += "  " + padded(head[i], widths[i]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    }
    for (const MatrixRow& row : matrix.rows) {
        std::string line = (row.kind == MatrixRow::Kind::expect ? "  " : "") + cut(row.label, s_label_limit);
        line = padded(line, label_width);
        for (std::size_t i = 0; i < row.cells.size(); ++i) line += "  " + padded(cell_text(row, row.cells[i]), widths[i]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    }
    for (const ExcludedSystem& excluded : matrix.excluded)
        out << "not run on " << scenario::system_label(excluded.system) << ": " << excluded.reason << "\n";

    // Each part lists what differs anew or otherwise than at the part before it;
    // matrix.json has every part's whole list.
    bool any = false;
    // The last part that had differences, which need not be the one just before. If part 1 has
    // some, part 2 none and part 3 the same as part 1, then part 3 is compared with part 1 and
    // prints nothing.
    const MatrixPart* before = nullptr;
    for (const MatrixPart& part : matrix.parts) {
        std::vector<const StateDifference*> changed;
        std::size_t unchanged = 0;
        for (const StateDifference& difference : part.differences) {
            if (before && listed_alike(before->differences, difference)) ++unchanged;
            else changed.push_back(&difference);
        }
        // Taken before the pointer moves on, so the closing note names the part that was compared
        // with.
        const std::string previous = before ? part_name(*before) : std::string();
        if (!part.differences.empty()) before = &part;
        if (changed.empty()) continue;
        if (!any) out << "\ndifferences in the state at the end of each part, among systems of one idiom\n"
                       "(os, idiom, screen and clock left out):\n";
        any = true;
        out << part_name(part) << ":\n";
        // With 15 changed differences, 12 are printed and the line after the loop says "… and 3
        // more".
        for (std::size_t i = 0; i < changed.size() && i < s_printed_differences; ++i)
            out << "  " << changed[i]->path << ": " << difference_words(*changed[i], labels) << "\n";
        if (changed.size() > s_printed_differences)
            out << "  … and " << changed.size() - s_printed_differences << " more (matrix.json with --out)\n";
        if (unchanged) out << "  (and " << unchanged << " as at the end of " << previous << ")\n";
    }
    // The first part with differences has nothing to be compared with and so is printed, which
    // means that any stays false only if no part has differences. A single column has no other
    // system to match, so nothing is claimed for it.
    if (!any && matrix.columns.size() > 1) out << "\nthe state is the same on every system at the end of each part\n";

    std::size_t passed = 0, failed = 0, crashed = 0;
    for (const MatrixColumn& column : matrix.columns) {
        if (column.result.outcome == Outcome::passed) ++passed;
        else if (column.result.outcome == Outcome::crashed) ++crashed;
        else ++failed;
    }
    // Crashes are included in the failed number: three passes, one failure and one crash read "3
    // passed, 2 failed (1 crashed)". An outcome that is neither passed nor crashed counts as
    // failed.
    out << "\n" << passed << " passed, " << failed + crashed << " failed";
    if (crashed) out << " (" << crashed << " crashed)";
    if (!matrix.excluded.empty()) out << ", " << matrix.excluded.size() << " skipped";
    out << "\n";
    return out.str();
}

// Writes the whole matrix, without the width and count limits of the printed table. Paths are
// given relative to folder where possible, and a missing file, crash report or message becomes
// null, so a system's keys are the same whatever its outcome.
json::Value matrix_json(const Matrix& matrix, const fs::path& folder) {
    json::Value root = json::Value::object();
    root["scenario"] = matrix.scenario;
    json::Value systems = json::Value::array();
    for (const MatrixColumn& column : matrix.columns) {
        json::Value system = json::Value::object();
        system["os"] = scenario::os_text(column.system.os);
        system["idiom"] = scenario::idiom_name(column.system.idiom);
        system["label"] = column.label;
        system["outcome"] = outcome_word(column.result.outcome);
        system["exitStatus"] = column.result.exit_status;
        system["message"] = column.result.message.empty() ? json::Value() : json::Value(column.result.message);
        system["crash"] = column.result.crash ? *column.result.crash : json::Value();
        system["folder"] = relative_text(column.folder, folder);
        system["seconds"] = column.result.seconds;
        systems.push_back(std::move(system));
    }
    root["systems"] = std::move(systems);
    json::Value excluded = json::Value::array();
    for (const ExcludedSystem& system : matrix.excluded)
        excluded.push_back({{"os", scenario::os_text(system.system.os)},
                            {"idiom", scenario::idiom_name(system.system.idiom)},
                            {"reason", system.reason}});
    root["excluded"] = std::move(excluded);

    json::Value rows = json::Value::array();
    for (const MatrixRow& row : matrix.rows) {
        json::Value item = json::Value::object();
        item["kind"] = row.kind == MatrixRow::Kind::part ? "step" : "expect";
        item["line"] = row.line;
        item["part"] = row.part;
        item["label"] = row.label;
        json::Value cells = json::Value::array();
        for (const MatrixCell& cell : row.cells) {
            json::Value entry = json::Value::object();
            // Spells out "not run" where the printed table has a dash.
            entry["result"] = cell.result == CellResult::not_run ? "not run" : cell_word(cell.result);
            // A "found" key shows that the expectation was evaluated; null under it can mean that
            // no value was found.
            if (row.kind == MatrixRow::Kind::expect && (cell.result == CellResult::pass || cell.result == CellResult::fail))
                entry["found"] = cell.found ? *cell.found : json::Value();
            if (cell.stopped_at) entry["stoppedAt"] = cell.stopped_at;
            if (!cell.message.empty()) entry["message"] = cell.message;
            cells.push_back(std::move(entry));
        }
        item["cells"] = std::move(cells);
        rows.push_back(std::move(item));
    }
    root["rows"] = std::move(rows);

    json::Value parts = json::Value::array();
    for (const MatrixPart& part : matrix.parts) {
        json::Value item = json::Value::object();
        item["part"] = part.part;
        item["line"] = part.line;
        item["title"] = part.title;
        json::Value states = json::Value::array(), pictures = json::Value::array();
        // One entry per system, null where there is no file, so a position here matches the same
        // position in "systems".
        for (std::size_t i = 0; i < part.states.size(); ++i) {
            states.push_back(part.states[i] ? json::Value(relative_text(*part.states[i], folder)) : json::Value());
            pictures.push_back(part.pictures[i] ? json::Value(relative_text(*part.pictures[i], folder)) : json::Value());
        }
        item["states"] = std::move(states);
        item["pictures"] = std::move(pictures);
        item["sheet"] = part.sheet ? json::Value(relative_text(*part.sheet, folder)) : json::Value();
        json::Value differences = json::Value::array();
        for (const StateDifference& difference : part.differences) {
            json::Value groups = json::Value::array();
            for (const ValueGroup& group : difference.groups) {
                json::Value labels = json::Value::array();
                // Groups hold column indexes, which are turned into labels so that a reader need
                // not count columns.
                for (std::size_t system : group.systems) labels.push_back(matrix.columns[system].label);
                json::Value entry = json::Value::object();
                entry["systems"] = std::move(labels);
                entry["value"] = group.value ? *group.value : json::Value();
                // A null value may be a real null in the state or no value at all; this flag tells
                // the two apart.
                entry["none"] = !group.value;
                groups.push_back(std::move(entry));
            }
            differences.push_back({{"path", difference.path}, {"values", std::move(groups)}});
        }
        item["differences"] = std::move(differences);
        parts.push_back(std::move(item));
    }
    root["parts"] = std::move(parts);
    // Set to an array first, so that the key is an empty array and not missing when there is
    // nothing to list.
    root["ignoredKeys"] = json::Value::array();
    for (const IgnoredKey& key : ignored_keys()) root["ignoredKeys"].push_back({{"key", key.key}, {"why", key.why}});
    return root;
}

}  // namespace sim::suite
