/*
 * Turns a filled matrix into a picture sheet for each part that has at least one picture. A sheet
 * is first described from the matrix's columns, rows and pictures, then handed to the drawing
 * module, which is fetched at the first part that needs it. The matrix must be filled beforehand,
 * since pictures and cells are read by column index. A part whose sheet was written keeps its
 * path, which matrix_json reports later.
 */
#include "suite/contact_sheets.h"

#include <algorithm>
#include <cstdio>

#include "runner/words.h"
#include "screenshot/drawing_module.h"

namespace sim::suite {

namespace fs = std::filesystem;

namespace {

// The cell of a part's row for a column: its word on the tile.
const MatrixCell* part_cell(const Matrix& matrix, const MatrixPart& part, std::size_t column) {
    // Expect rows carry a part number as well, so the kind has to be tested too.
    for (const MatrixRow& row : matrix.rows)
        if (row.kind == MatrixRow::Kind::part && row.part == part.part) return &row.cells[column];
    return nullptr;
}

drawing::SheetSpec sheet_of(const Matrix& matrix, const MatrixPart& part, double scale) {
    drawing::SheetSpec sheet;
    sheet.title = matrix.scenario + ": " + (part.part ? "step " + std::to_string(part.part) + " \"" + part.title + "\"" : part.title);
    // Labels stay readable beside pictures drawn small.
    sheet.scale = std::max(scale, 1.0);
    // A row per idiom, in the columns' order; an OS per tile.
    for (std::size_t i = 0; i < matrix.columns.size(); ++i) {
        const MatrixColumn& column = matrix.columns[i];
        const std::string idiom = scenario::idiom_name(column.system.idiom);
        // A new row opens when the idiom differs from the last row's, so columns of one idiom must
        // stand next to each other or the idiom would get two rows.
        if (sheet.rows.empty() || sheet.rows.back().label != idiom) sheet.rows.push_back({idiom, {}});
        drawing::SheetTileSpec tile;
        const MatrixCell* cell = part_cell(matrix, part, i);
        tile.label = scenario::os_text(column.system.os) + " · " + (cell ? cell_word(cell->result) : "-");
        if (part.pictures[i]) tile.png = part.pictures[i]->string();
        sheet.rows.back().tiles.push_back(std::move(tile));
    }
    return sheet;
}

}  // namespace

std::vector<std::string> write_contact_sheets(Matrix& matrix, const fs::path& folder, double scale) {
    std::vector<std::string> problems;
    std::string error;
    const drawing::Module* module = nullptr;
    for (MatrixPart& part : matrix.parts) {
        bool pictured = false;
        for (const auto& picture : part.pictures) pictured = pictured || picture.has_value();
        if (!pictured) continue;
        // Without the module no sheet can be drawn, so one problem is reported and the loop ends
        // instead of repeating it for each part.
        if (!module && !(module = screenshot::drawing_module(&error))) {
            problems.push_back("contact sheets: " + error);
            return problems;
        }
        std::error_code ec;
        fs::create_directories(folder, ec);
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", part.part);
        const fs::path path = folder / (number + runner::step_slug(part.title) + ".png");
        if (auto problem = module->write_contact_sheet(sheet_of(matrix, part, scale), path.string()))
            problems.push_back("contact sheet " + path.string() + ": " + *problem);
        else part.sheet = path;
    }
    return problems;
}

}  // namespace sim::suite
