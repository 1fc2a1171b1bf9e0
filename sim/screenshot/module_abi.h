#pragma once

// The drawing module (libvantric_sim_screenshots.so): the renderer with cairo,
// pango and libwebp behind one table of entry points, found under one C symbol.
// The simulator loads it on its first picture, so runs that draw nothing do not
// pay for loading the drawing libraries at process start. Both sides are built
// together, so the table speaks C++; every object the module makes is also ended
// by the module.
//
// Each entry answers nothing on success, otherwise the reason. Main thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#define VANTRIC_SIM_DRAWING_SYMBOL "vantric_sim_drawing_module"

namespace sim::drawing {

struct RecordingSettings {
    double scale = 1;  // pixels per point
    bool real_time = false;
    bool caption = false;  // a strip below the screen with the caption of each frame
    // A part an earlier process recorded (finished as a part): its frames open this
    // recording, which goes on from where the part ended, whatever the clock's
    // reading at its first frame. Empty for none.
    std::string earlier;
};

struct RecordingSummary {
    std::size_t pictures = 0;  // frames drawn
    std::size_t frames = 0;    // frames in the file (changed pictures)
    std::uint64_t device_ns = 0;
    std::uint64_t video_ms = 0;
    std::size_t bytes = 0;
    int width = 0, height = 0;
};

// A video being recorded; made and ended by the module.
struct Recording;

// One tile of a contact sheet: a PNG file, or the rectangle of it (in pixels) given
// by crop_w × crop_h at crop_x, crop_y when crop_w and crop_h are above 0. A file
// that cannot be read leaves the tile empty.
struct SheetTileSpec {
    std::string label;
    std::string png;
    int crop_x = 0, crop_y = 0, crop_w = 0, crop_h = 0;
};
struct SheetRowSpec {
    std::string label;
    std::vector<SheetTileSpec> tiles;
};
struct SheetSpec {
    std::string title;
    double scale = 1;  // the pictures' pixels per point, for the text
    std::vector<SheetRowSpec> rows;
};

// A picture for a live view: the screen as drawn (ARGB32 words, premultiplied, in
// native byte order, `stride` bytes a row) and, when it changed, as JPEG (else
// `jpeg` is null). The buffers belong to the module and last until the next call.
struct LiveFrame {
    const unsigned char* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    const unsigned char* jpeg = nullptr;
    std::size_t jpeg_size = 0;
    bool changed = false;
};

struct Module {
    // A PNG of the screen now, turned by `quarter_turns` quarter turns clockwise.
    std::optional<std::string> (*write_screenshot)(const std::string& path, double scale, int quarter_turns);
    // A recording of the screen at the settings' scale; null with the reason in
    // `error` when it cannot start (no screen, too large).
    Recording* (*start_recording)(const RecordingSettings& settings, std::string* error);
    // Draws the screen as it shows at `time_ns` and adds it.
    std::optional<std::string> (*record_frame)(Recording* recording, std::uint64_t time_ns, const std::string& caption);
    // Ends the video at `end_ns` and writes it to `path` (an animated WebP); the
    // recording is gone afterwards, whatever the answer. A part ends without the
    // rest at the end, for a later recording to take up (`earlier`).
    std::optional<std::string> (*finish_recording)(Recording* recording, std::uint64_t end_ns, const std::string& path,
                                                   RecordingSummary* summary, bool part);
    // Ends a recording without writing it.
    void (*discard_recording)(Recording* recording);
    // Composes the tiles into one PNG at `path`.
    std::optional<std::string> (*write_contact_sheet)(const SheetSpec& sheet, const std::string& path);
    // Draws the screen now for a live view; when the picture differs from the one
    // drawn before (or `force`, or the size changed) it is encoded as JPEG at
    // `quality` and `changed` is set, otherwise nothing is encoded.
    std::optional<std::string> (*live_frame)(double scale, int quality, bool force, LiveFrame* frame);
};

}  // namespace sim::drawing

extern "C" {
using VantricSimDrawingModule = const sim::drawing::Module* (*)();
}
