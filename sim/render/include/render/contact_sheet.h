#pragma once

// A contact sheet: labelled pictures composed into one, for tools that show many
// states or systems at once (a theme's windows at several widths, one scenario on
// several systems side by side).
//
// The sheet has a title line, then its rows from top to bottom, each with a label
// line above its tiles; tiles run left to right, each picture above its own label.
// Tiles in the same place of different rows share a column as wide as the widest
// of them, so the rows line up. A tile without a picture is drawn as an empty,
// grey box with its label, so that a state which could not be drawn still
// shows where it belongs. Sizes are in pixels; `text_scale` scales the text and
// spacing (use the pictures' pixels per point).
//
// Thread rule: one thread at a time; it touches no platform state.

#include <optional>
#include <string>
#include <vector>

#include "render/frame.h"

namespace render {

struct SheetTile {
    std::string label;
    const Frame* picture = nullptr;  // not owned; null for a missing picture
};

struct SheetRow {
    std::string label;
    std::vector<SheetTile> tiles;
};

struct ContactSheet {
    std::string title;
    std::vector<SheetRow> rows;
    double text_scale = 1;
};

// Nothing when the sheet would be too large for one image.
std::optional<Frame> draw_contact_sheet(const ContactSheet& sheet);

}  // namespace render
