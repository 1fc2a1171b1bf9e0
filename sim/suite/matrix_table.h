#pragma once

// The matrix of one scenario run on several systems: a row per part of the story
// (each `step`, and what comes before the first step when it does anything after
// boot) with a row per `expect` under its part, a column per system, and a cell
// for each: pass, fail, crashed, or "-" where the run never got there (it stopped
// at an earlier line). An expect's cell carries the value found at its path, shown
// where the systems did not all find the same; a part's cell that stopped at a line
// names it. Each part also lists how the states of the systems of one idiom differ
// at its end (state_diff.h); phones are not compared with pads, whose every frame
// differs.
//
// Thread rule: plain values and pure functions.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "json/json_value.h"
#include "scenario/scenario.h"
#include "suite/state_diff.h"
#include "suite/system_run.h"

namespace sim::suite {

struct MatrixColumn {
    scenario::System system;
    std::string label;  // "15.0 phone"
    std::filesystem::path folder;
    SystemRunResult result;
};

struct ExcludedSystem {
    scenario::System system;
    std::string reason;  // "only os>=14"
};

enum class CellResult { pass, fail, crashed, not_run };
const char* cell_word(CellResult result);

struct MatrixCell {
    CellResult result = CellResult::not_run;
    // expect: the value found; nothing when the path did not resolve or it never ran.
    std::optional<json::Value> found;
    // part: the line the run stopped at within it (0 for none).
    int stopped_at = 0;
    // Why it failed or crashed.
    std::string message;
};

struct MatrixRow {
    enum class Kind { part, expect };
    Kind kind = Kind::part;
    int line = 0;
    int part = 0;
    std::string label;
    std::vector<MatrixCell> cells;
    // The systems found different values (expect rows): the cells show theirs.
    bool values_differ = false;
};

struct MatrixPart {
    int part = 0;
    int line = 0;
    std::string title;
    // Per column: the state at the part's end and its picture, when there are.
    std::vector<std::optional<std::filesystem::path>> states;
    std::vector<std::optional<std::filesystem::path>> pictures;
    // The phones' differences, then the pads'.
    std::vector<StateDifference> differences;
    // The contact sheet of the part, once drawn.
    std::optional<std::filesystem::path> sheet;
};

struct Matrix {
    std::string scenario;
    std::vector<MatrixColumn> columns;
    std::vector<ExcludedSystem> excluded;
    std::vector<MatrixRow> rows;
    std::vector<MatrixPart> parts;
};

// The rows, cells, parts and differences from the columns' results.
void fill_matrix(const scenario::Scenario& scenario, Matrix& matrix);

// The table, the differences and a closing count, as printed.
std::string matrix_text(const Matrix& matrix);
// The whole matrix; file paths relative to `folder`.
json::Value matrix_json(const Matrix& matrix, const std::filesystem::path& folder);

// A cell as the table shows it: "pass", "fail 0", "fail at 18", "crashed", "-".
std::string cell_text(const MatrixRow& row, const MatrixCell& cell);

}  // namespace sim::suite
