#pragma once

// A contact sheet for each part of a matrix: the systems' pictures at the end of
// the part side by side, a row per idiom, each tile labelled with its system and
// its cell ("15.0 · pass"), so a difference between systems can be seen as well as
// read. A system without a picture there (it stopped before) shows as an empty
// tile. Sheets are PNG files named as step screenshots are ("01-open-notes.png",
// runner/words.h); a part
// with no picture at all gets none.
//
// Thread rule: main thread only (the drawing module).

#include <filesystem>
#include <string>
#include <vector>

#include "suite/matrix_table.h"

namespace sim::suite {

// Writes the sheets into `folder` and sets each part's sheet; the problems, one
// line each (a sheet that could not be drawn or written).
std::vector<std::string> write_contact_sheets(Matrix& matrix, const std::filesystem::path& folder, double scale);

}  // namespace sim::suite
