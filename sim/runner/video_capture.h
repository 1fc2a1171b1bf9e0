#pragma once

// VideoCapture: a video of the screen as the device clock runs, a frame at every
// 1/fps of device time from the instant it starts, drawn at the presentation
// values of that instant (an animation shows its in-between states) and encoded as
// an animated WebP by the drawing module (module_abi.h). Idle spans longer than a
// second are shown for a second unless real_time is set; each frame can carry a
// caption strip with the text set_caption gave last.
//
// A capture is a frame sink (runner/clock.h): installed with set_frame_sink, it
// takes its frames as advance_clock passes their instants. A host that moves the
// clock some other way (the real-time clock of a live page) calls take_frame
// itself at the instants next_frame_time names. Nothing is written until finish;
// a capture ended without finish writes nothing.
//
// Thread rule: main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "runner/clock.h"
#include "screenshot/module_abi.h"

namespace sim::runner {

struct VideoOptions {
    std::filesystem::path file;
    double fps = 30;
    bool real_time = false;
    bool caption = false;
    double scale = 1;
    // The part an earlier device process of the run left (a reboot): the video
    // goes on from it.
    std::filesystem::path earlier;
};

// Where a device process that reboots leaves its part of the video.
std::filesystem::path video_part_file(const std::filesystem::path& video_file);

inline constexpr double min_video_fps = 1;
inline constexpr double max_video_fps = 60;

// Nothing when fps can be recorded at, otherwise the reason.
std::optional<std::string> fps_problem(double fps);

class VideoCapture final : public FrameSink {
public:
    // Starts at the clock's instant `origin`, whose frame is the first taken; null
    // with the reason in `error` when the drawing module or the recording cannot
    // start.
    static std::unique_ptr<VideoCapture> start(const VideoOptions& options, dispatch_time_t origin, std::string* error);
    ~VideoCapture() override;
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    std::optional<dispatch_time_t> next_frame_time() const override;
    void take_frame(dispatch_time_t now) override;
    // For a host that knows the screen shows what it showed at the frame before:
    // the instants up to `now` pass without a drawing, which gives the same video
    // (a picture like the one before adds nothing to it).
    void pass_frame(dispatch_time_t now);

    void set_caption(std::string caption) { m_caption = std::move(caption); }

    // Takes a last frame at `now` (the end of the run), ends the video there and writes the file (its folder made); the reason when any
    // frame or the file failed.
    std::optional<std::string> finish(dispatch_time_t now, drawing::RecordingSummary* summary);
    // Ends it as a part that the next device process takes up, into `file`.
    std::optional<std::string> finish_part(dispatch_time_t now, const std::filesystem::path& file);

    const VideoOptions& options() const { return m_options; }
    std::size_t frames_taken() const { return m_taken; }
    // Pictures drawn so far (a passed frame draws none).
    std::size_t pictures_drawn() const { return m_drawn; }

private:
    VideoCapture(const VideoOptions& options, const drawing::Module* module, drawing::Recording* recording,
                 dispatch_time_t origin);
    dispatch_time_t frame_time(std::size_t index) const;
    std::optional<std::string> end(dispatch_time_t now, drawing::RecordingSummary* summary,
                                   const std::filesystem::path& file, bool part);
    void take(dispatch_time_t now);

    VideoOptions m_options;
    const drawing::Module* m_module;
    drawing::Recording* m_recording;  // owned; ended through the module
    dispatch_time_t m_origin;
    std::size_t m_taken = 0;  // grid frames taken so far
    std::size_t m_drawn = 0;
    std::optional<dispatch_time_t> m_last_time;
    std::string m_caption;
    std::optional<std::string> m_problem;  // the first frame that failed
};

}  // namespace sim::runner
