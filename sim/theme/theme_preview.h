#pragma once

// `vantric-sim theme preview`: a theme file as the product draws it, on a phone
// and a pad, in one contact sheet (render/contact_sheet.h).
//
// The platform boots once per process, so each device runs in a child process of
// its own: this program again, `run` on a scenario written for it, with the theme
// file copied into the device as the theme file and, for dark mode, a default
// theme file whose darkmode flag is the installed one's exchanged. The scenario
// opens an app from the switcher and takes a screenshot and the state after each
// change: the first frame (aspect lock on), the lock switched off (a double tap on
// the stretch handle), the floor width (100), wide, minimised; in dark mode the
// first frame and minimised. The four devices run at once. Each tile is the
// window's part of its screenshot with a margin; a tile whose child failed is
// left empty and the run ends with status 1.
//
// Thread rule: main thread only, before anything boots in this process.

#include <filesystem>
#include <iosfwd>
#include <string>

namespace sim::theme {

struct PreviewOptions {
    std::filesystem::path theme_file;
    std::filesystem::path out_dir;
    std::filesystem::path template_dir;
    // Keep the children's folders (scenarios, screenshots, states) and say where.
    bool keep = false;
    // This program, for the children.
    std::string self;
};

inline constexpr const char* preview_file_name = "theme-preview.png";

// The exit status: 0 when every tile was drawn, 1 otherwise (reported on `err`).
int write_preview(const PreviewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim::theme
