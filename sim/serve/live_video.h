#pragma once

// LiveVideo: the record button's video of the live device. A VideoCapture
// (runner/video_capture.h) is the device clock's frame sink while it records, so
// the frames fall at fixed steps of the device clock from the press on, as with
// `run --video`, and follow that clock rather than the host's: paused, the clock
// stands and the video has nothing of the pause; in slow motion a device second
// still has its 30 frames, so the video plays the animation at the device's pace;
// a single step shows in the frames the clock passes on its way to the turn. Idle
// spans longer than a second are shortened to a second, as `run --video` does.
//
// A frame instant at which nothing can have changed (no main-queue turn and no
// request since the last picture, no animation running then or now) passes
// without a drawing: the video is the same, and an idle device costs nothing.
//
// Bounded: the video ends by itself after its length limit of device time (two
// minutes unless `serve --video-limit` says otherwise) or when its pictures reach
// live_video_pixels drawn (about 1200 pictures of a phone at one pixel a point,
// 40 s of steady motion at 30 frames a second; idle frames cost none), whichever
// comes first; `full` says which. Every file within that fits the link to the web
// server (link.h) with room to spare.
//
// Thread rule: the device thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dispatch/dispatch_control.h"
#include "runner/clock.h"
#include "runner/video_capture.h"

namespace sim::serve {

struct LiveVideoSettings {
    double fps = 30;
    double scale = 1;  // pixels per point
    bool real_time = false;
    std::uint64_t limit_ns = 120'000'000'000;
};

inline constexpr std::uint64_t max_live_video_limit_ns = 3600'000'000'000;
inline constexpr std::uint64_t live_video_pixels = 400'000'000;

struct FinishedVideo {
    std::string bytes;  // the animated WebP
    drawing::RecordingSummary summary;
};

class LiveVideo final : public runner::FrameSink {
public:
    // Starts at `now` (a device clock reading) with its first picture, installed as
    // the clock's frame sink; null with the reason when it cannot.
    static std::unique_ptr<LiveVideo> start(const LiveVideoSettings& settings, dispatch_time_t now, std::string* error);
    ~LiveVideo() override;
    LiveVideo(const LiveVideo&) = delete;
    LiveVideo& operator=(const LiveVideo&) = delete;

    std::optional<dispatch_time_t> next_frame_time() const override;
    void take_frame(dispatch_time_t now) override;

    // A request was done: the screen may show something new without a turn.
    void touched() { m_touched = true; }
    // Whether the next frame may differ from the last picture (the host wakes for it).
    bool may_change() const;
    // The device-clock instant at which the length limit ends it.
    dispatch_time_t limit_time() const { return m_origin + m_settings.limit_ns; }
    // Why it has to end at `now`, when it has to.
    std::optional<std::string> full(dispatch_time_t now) const;

    dispatch_time_t origin() const { return m_origin; }
    std::size_t pictures() const { return m_capture->pictures_drawn(); }
    std::size_t max_pictures() const { return m_max_pictures; }
    const LiveVideoSettings& settings() const { return m_settings; }

    // Ends the video at `now`: its file, or the reason it has none. The sink is
    // uninstalled either way.
    std::optional<std::string> finish(dispatch_time_t now, FinishedVideo& video);

private:
    LiveVideo(const LiveVideoSettings& settings, std::unique_ptr<runner::VideoCapture> capture, int fd,
              dispatch_time_t origin);

    LiveVideoSettings m_settings;

    std::unique_ptr<runner::VideoCapture> m_capture;
    int m_fd = -1;  // the file the video is written to, unlinked; closed with this
    dispatch_time_t m_origin;
    std::size_t m_max_pictures = 1;
    dispatch_control::TurnObserverId m_observer = 0;
    std::uint64_t m_turns = 0;
    std::uint64_t m_turns_drawn = 0;
    bool m_touched = false;
    bool m_animating = false;  // at the last picture
};

}  // namespace sim::serve
