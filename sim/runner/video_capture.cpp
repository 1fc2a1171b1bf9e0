/*
 * Records a run as frames drawn by a separate module, at instants on a fixed grid counted from an
 * origin time. start() checks the options and opens the recording, next_frame_time() tells when
 * the next frame is due, take_frame() draws and moves along the grid, and end() draws a last frame
 * and closes the recording. The first drawing problem is kept, stops further frames and is
 * reported by end().
 */
#include "runner/video_capture.h"

#include <cmath>
#include <utility>

#include "screenshot/drawing_module.h"
#include "screenshot/screenshot.h"

namespace sim::runner {

namespace fs = std::filesystem;

std::optional<std::string> fps_problem(double fps) {
    // NaN compares false with both limits, so finiteness needs its own test.
    if (!std::isfinite(fps) || fps < min_video_fps || fps > max_video_fps) return "the frame rate must be 1 to 60";
    return std::nullopt;
}

std::unique_ptr<VideoCapture> VideoCapture::start(const VideoOptions& options, dispatch_time_t origin,
                                                  std::string* error) {
    auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return std::unique_ptr<VideoCapture>();
    };
    if (auto problem = fps_problem(options.fps)) return fail(*problem);
    if (auto problem = screenshot::scale_problem(options.scale)) return fail(*problem);
    std::string reason;
    const drawing::Module* module = screenshot::drawing_module(&reason);
    if (!module) return fail(reason);
    // The new object takes this recording over and must give it back to the module once, by
    // finishing or discarding it.
    drawing::Recording* recording =
        module->start_recording({options.scale, options.real_time, options.caption, options.earlier.string()}, &reason);
    if (!recording) return fail(reason);
    return std::unique_ptr<VideoCapture>(new VideoCapture(options, module, recording, origin));
}

VideoCapture::VideoCapture(const VideoOptions& options, const drawing::Module* module, drawing::Recording* recording,
                           dispatch_time_t origin)
    : m_options(options), m_module(module), m_recording(recording), m_origin(origin) {}

VideoCapture::~VideoCapture() {
    // Another capture may have become the sink since, and must stay registered.
    if (frame_sink() == this) set_frame_sink(nullptr);
    if (m_recording) m_module->discard_recording(m_recording);
}

dispatch_time_t VideoCapture::frame_time(std::size_t index) const {
    // From the index, not by adding intervals, so no rounding gathers.
    return m_origin + static_cast<dispatch_time_t>(std::llround(static_cast<double>(index) * 1e9 / m_options.fps));
}

std::optional<dispatch_time_t> VideoCapture::next_frame_time() const {
    if (!m_recording || m_problem) return std::nullopt;
    return frame_time(m_taken);
}

void VideoCapture::take(dispatch_time_t now) {
    if (!m_recording || m_problem) return;
    if (auto problem = m_module->record_frame(m_recording, now, m_caption)) m_problem = *problem;
    // Also set when the frame failed. Later calls return early, so this stays the failed frame's
    // time, which end() reports.
    m_last_time = now;
    ++m_drawn;
}

void VideoCapture::take_frame(dispatch_time_t now) {
    take(now);
    pass_frame(now);
}

void VideoCapture::pass_frame(dispatch_time_t now) {
    // Every grid instant up to now is taken (or passed, by a host that came late).
    while (frame_time(m_taken) <= now) ++m_taken;
}

fs::path video_part_file(const fs::path& video_file) {
    fs::path part = video_file;
    // Appends to the name itself, so "run.mp4" becomes "run.mp4.part" in the same folder.
    part += ".part";
    return part;
}

std::optional<std::string> VideoCapture::finish_part(dispatch_time_t now, const fs::path& file) {
    return end(now, nullptr, file, true);
}

std::optional<std::string> VideoCapture::finish(dispatch_time_t now, drawing::RecordingSummary* summary) {
    return end(now, summary, m_options.file, false);
}

std::optional<std::string> VideoCapture::end(dispatch_time_t now, drawing::RecordingSummary* summary, const fs::path& file,
                                             bool part) {
    if (frame_sink() == this) set_frame_sink(nullptr);
    if (!m_recording) return "the video is finished";
    // What the last commands did at this instant shows too.
    take(now);
    // Emptied before the outcome is known, so the destructor cannot discard it again and a second
    // call answers that the video is finished.
    drawing::Recording* recording = std::exchange(m_recording, nullptr);
    if (m_problem) {
        m_module->discard_recording(recording);
        return "a frame at " + std::to_string(static_cast<double>(*m_last_time - m_origin) / 1e9) + " s: " + *m_problem;
    }
    std::error_code ec;
    if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
    if (auto problem = m_module->finish_recording(recording, now, file.string(), summary, part)) return problem;
    return std::nullopt;
}

}  // namespace sim::runner
