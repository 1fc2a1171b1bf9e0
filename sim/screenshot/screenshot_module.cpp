// The drawing module: the renderer behind the entry points of module_abi.h.

#include <cairo.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "render/captioned_screen.h"
#include "render/contact_sheet.h"
#include "render/frame.h"
#include "render/jpeg.h"
#include "render/screen_renderer.h"
#include "render/video_encoder.h"
#include "screenshot/module_abi.h"

namespace sim::drawing {

struct Recording {
    RecordingSettings settings;
    render::ScreenRenderer renderer;
    // Made with the first picture, whose size every later one has.
    std::unique_ptr<render::VideoEncoder> encoder;
    // Added to every instant: an earlier part's end less this recording's first.
    std::int64_t shift_ns = 0;
};

}  // namespace sim::drawing

namespace {

using namespace sim::drawing;

// Checks run from cheap to costly, and the file is touched only once a finished picture exists.
std::optional<std::string> write_screenshot(const std::string& path, double scale, int quarter_turns) {
    if (path.empty()) return "no file name";
    if (auto problem = render::scale_problem(scale)) return problem;
    auto frame = render::render_screen(scale);
    if (!frame) return "the screen cannot be drawn (no screen, or too large at this scale)";
    // Whole turns such as 0, 4 or -4 skip the extra picture; -1 % 4 is -1 in C++, so anticlockwise
    // turns get through.
    if (quarter_turns % 4 != 0) {
        frame = frame->turned(quarter_turns);
        if (!frame) return "the picture cannot be turned (out of memory)";
    }
    return render::write_png(*frame, path);
}

// Only the scale is checked here. The screen is first drawn, and the video's size learnt, in
// record_frame.
Recording* start_recording(const RecordingSettings& settings, std::string* error) {
    if (auto problem = render::scale_problem(settings.scale)) {
        if (error) *error = *problem;
        return nullptr;
    }
    auto recording = std::make_unique<Recording>();
    recording->settings = settings;
    // Ownership passes to the caller, who gives it back through finish_recording or
    // discard_recording.
    return recording.release();
}

// A file that cannot be opened gives an empty string, not an error, so the caller has to judge the
// content.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The earlier part's pictures, each at the instant it began in the part; the
// recording goes on from the part's end.
std::optional<std::string> take_up_earlier(Recording* r, std::uint64_t first_ns) {
    std::optional<render::DecodedVideo> video = render::decode_video(read_bytes(r->settings.earlier));
    if (!video || video->frames.empty()) return "the earlier part of the video " + r->settings.earlier + " cannot be read";
    for (const render::DecodedFrame& frame : video->frames) {
        // A frame that ends at 1500 ms after lasting 500 ms began at 1000 ms, which is
        // 1'000'000'000 ns. The cast comes before the multiplication so that the product is worked
        // out in 64 bits.
        const auto start_ns = static_cast<std::uint64_t>(frame.end_ms - frame.duration_ms) * 1'000'000;
        if (auto problem = r->encoder->add(frame.picture, start_ns)) return "the earlier part of the video: " + *problem;
    }
    const auto end_ns = static_cast<std::int64_t>(video->frames.back().end_ms) * 1'000'000;
    // With a part that ended at 2 s and a first instant of 5 s the shift is -3 s: the first new
    // picture lands at 2 s, and one taken at 5.1 s at 2.1 s. It has to be signed for this.
    r->shift_ns = end_ns - static_cast<std::int64_t>(first_ns);
    return std::nullopt;
}

std::optional<std::string> record_frame(Recording* r, std::uint64_t time_ns, const std::string& caption) {
    render::RenderOptions options;
    options.scale = r->settings.scale;
    // The screen is drawn for the unshifted device time; only the instant given to the encoder is
    // shifted.
    options.time = time_ns;
    std::optional<render::Frame> picture =
        r->settings.caption ? render::render_captioned(r->renderer, options, caption) : r->renderer.render(options);
    if (!picture) return "the screen cannot be drawn (no screen, or too large at this scale)";
    // The first picture fixes the video's size. The earlier part is taken up before that picture
    // is added, because its frames come first and it sets the shift used below.
    if (!r->encoder) {
        render::VideoSettings video;
        video.width = picture->width();
        video.height = picture->height();
        video.real_time = r->settings.real_time;
        std::string error;
        r->encoder = render::VideoEncoder::make(video, &error);
        if (!r->encoder) return error;
        if (!r->settings.earlier.empty())
            if (auto problem = take_up_earlier(r, time_ns)) return problem;
    }
    return r->encoder->add(*picture, static_cast<std::uint64_t>(static_cast<std::int64_t>(time_ns) + r->shift_ns));
}

std::optional<std::string> write_file(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    // Closing before the test flushes the buffered bytes, so an error that shows only then, such
    // as a full disk, is still reported.
    file.close();
    if (!file) return "cannot write " + path;
    return std::nullopt;
}

std::optional<std::string> finish_recording(Recording* r, std::uint64_t end_ns, const std::string& path,
                                            RecordingSummary* summary, bool part) {
    // Taking ownership first frees the recording on each return below, the failing ones included.
    std::unique_ptr<Recording> recording(r);
    if (!recording->encoder) return "the video has no picture";
    std::string bytes;
    // The end needs the same shift as the pictures: with a shift of -3 s, an end at 7 s becomes 4
    // s in the video.
    const auto shifted = static_cast<std::uint64_t>(static_cast<std::int64_t>(end_ns) + recording->shift_ns);
    if (auto problem = recording->encoder->finish(shifted, &bytes, !part)) return problem;
    // Filled before the file is written, so the figures are there even when the write fails.
    if (summary) {
        const render::VideoSummary& s = recording->encoder->summary();
        const render::VideoSettings& v = recording->encoder->settings();
        *summary = RecordingSummary{s.pictures, s.frames, s.device_ns, s.video_ms, s.bytes, v.width, v.height};
    }
    return write_file(path, bytes);
}

void discard_recording(Recording* r) { delete r; }

std::optional<render::Frame> tile_picture(const SheetTileSpec& spec, double scale) {
    std::optional<render::Frame> whole = render::Frame::read_png(spec.png, scale);
    // A width or height of 0 or less means the whole picture; an unreadable file returns here too,
    // as an empty optional.
    if (!whole || spec.crop_w <= 0 || spec.crop_h <= 0) return whole;
    return whole->crop(spec.crop_x, spec.crop_y, spec.crop_w, spec.crop_h);
}

std::optional<std::string> write_contact_sheet(const SheetSpec& spec, const std::string& path) {
    // Owns the decoded pictures while the sheet holds bare pointers to them, so it must outlive
    // the drawing. The pointers are taken in a second pass because a growing vector may move its
    // elements.
    std::vector<std::vector<std::optional<render::Frame>>> pictures;
    render::ContactSheet sheet;
    sheet.title = spec.title;
    sheet.text_scale = spec.scale;
    for (const SheetRowSpec& row : spec.rows) {
        auto& row_pictures = pictures.emplace_back();
        // Each tile gets an entry, even an unreadable one, so that the indices of `pictures` match
        // those of `spec.rows`.
        for (const SheetTileSpec& tile : row.tiles) row_pictures.push_back(tile_picture(tile, spec.scale));
    }
    // The pictures are in place now, so the tiles may point at them.
    for (std::size_t r = 0; r < spec.rows.size(); ++r) {
        render::SheetRow& row = sheet.rows.emplace_back();
        row.label = spec.rows[r].label;
        for (std::size_t t = 0; t < spec.rows[r].tiles.size(); ++t)
            row.tiles.push_back({spec.rows[r].tiles[t].label, pictures[r][t] ? &*pictures[r][t] : nullptr});
    }
    std::optional<render::Frame> frame = render::draw_contact_sheet(sheet);
    if (!frame) return "the contact sheet is too large for one picture";
    return render::write_png(*frame, path);
}

// The live view's last two pictures, so that a frame equal to the one before is
// neither encoded nor sent.
struct LiveFrames {
    render::ScreenRenderer renderer;
    // The picture last reported as changed; the pixels handed to the caller are its own.
    std::optional<render::Frame> shown;
    // The newest rendering, compared with `shown`; after a swap it holds the replaced picture
    // until the next call.
    std::optional<render::Frame> drawn;
    std::vector<std::uint8_t> jpeg;
};

// Sizes and strides must match before memcmp, which reads the same length from both: 844 rows of
// 1560 bytes make 1,316,640.
bool same_pixels(const render::Frame& a, const render::Frame& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    // Cairo asks for a flush before its pixels are read directly, so that pending drawing reaches
    // memory.
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    const int stride = cairo_image_surface_get_stride(a.surface());
    return stride == cairo_image_surface_get_stride(b.surface()) &&
           std::memcmp(cairo_image_surface_get_data(a.surface()), cairo_image_surface_get_data(b.surface()),
                       static_cast<std::size_t>(stride) * static_cast<std::size_t>(a.height())) == 0;
}

std::optional<std::string> live_frame(double scale, int quality, bool force, LiveFrame* out) {
    if (!out) return "no frame record";
    if (auto problem = render::scale_problem(scale)) return problem;
    // Kept for the process: its text layouts and app faces are reused frame to frame.
    static LiveFrames* live = new LiveFrames;
    render::RenderOptions options;
    options.scale = scale;
    // Rendering into `drawn` leaves `shown` intact for the comparison.
    live->drawn = live->renderer.render(options);
    if (!live->drawn) return "the screen cannot be drawn (no screen, or too large at this scale)";
    // The first call has no `shown` and so counts as changed; testing that first also guards the
    // dereference.
    const bool changed = force || !live->shown || !same_pixels(*live->shown, *live->drawn);
    if (changed) {
        std::string problem;
        auto bytes = render::encode_jpeg(*live->drawn, quality, &problem);
        if (!bytes) return problem;
        live->jpeg = std::move(*bytes);
        // Swapped only after the encoding succeeded. After a failure `shown` is still the older
        // picture, so the next call compares with that one and a change is not lost.
        std::swap(live->shown, live->drawn);
    }
    // Set on both paths: either just swapped in, or equal in pixels to the new drawing.
    const render::Frame& frame = *live->shown;
    cairo_surface_flush(frame.surface());
    *out = LiveFrame{cairo_image_surface_get_data(frame.surface()), frame.width(), frame.height(),
                     cairo_image_surface_get_stride(frame.surface()), changed ? live->jpeg.data() : nullptr,
                     changed ? live->jpeg.size() : 0, changed};
    return std::nullopt;
}

// The initialisers must keep the order of the members in Module, and an entry left out would be a
// null pointer.
constexpr Module s_module{
    .write_screenshot = &write_screenshot,
    .start_recording = &start_recording,
    .record_frame = &record_frame,
    .finish_recording = &finish_recording,
    .discard_recording = &discard_recording,
    .write_contact_sheet = &write_contact_sheet,
    .live_frame = &live_frame,
};

}  // namespace

// C linkage keeps the name unmangled, so it must match VANTRIC_SIM_DRAWING_SYMBOL, which the
// loader passes to dlsym. Default visibility exports it even from a build that hides symbols.
extern "C" __attribute__((visibility("default"))) const sim::drawing::Module* vantric_sim_drawing_module() {
    return &s_module;
}
