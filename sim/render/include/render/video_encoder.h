#pragma once

// VideoEncoder: pictures of the screen taken at instants of the device clock,
// encoded as an animated WebP (libwebp's animation encoder, lossless, looping).
//
// Each picture is shown from its instant until the next different one, so the
// video runs at the device clock: a frame taken every 1/30 s of device time plays
// for 1/30 s. A picture identical to the one before adds nothing to the file and
// lengthens the one shown. An idle span, a picture that stays the same for longer
// than `idle_limit_ns` of device time, is shown for only that long unless
// `real_time` is set. The last picture is shown for at least `end_hold_ns`, so a
// looping player rests on the end before it starts again.
//
// A video of one picture (nothing ever changed) is written as a still WebP, as
// libwebp does with a single frame.
//
// Pictures come in time order and all have the size given at the start; a picture
// that is not opaque is taken with straight alpha.
//
// Thread rule: one thread at a time; it touches no platform state, so an encoder
// may run on a thread of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/frame.h"

namespace render {

struct VideoSettings {
    int width = 0;  // pixels
    int height = 0;
    bool real_time = false;
    std::uint64_t idle_limit_ns = 1'000'000'000;
    std::uint64_t end_hold_ns = 1'000'000'000;
};

struct VideoSummary {
    // Pictures handed to add().
    std::size_t pictures = 0;
    // Frames in the file: pictures that differ from the one before.
    std::size_t frames = 0;
    // From the first picture's instant to the end, on the device clock.
    std::uint64_t device_ns = 0;
    // How long the file plays.
    std::uint64_t video_ms = 0;
    std::size_t bytes = 0;
};

class VideoEncoder {
public:
    // Nothing, with the reason in `error`, when the size is not a picture's or the
    // encoder cannot start.
    static std::unique_ptr<VideoEncoder> make(const VideoSettings& settings, std::string* error);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // The screen as it shows at `time_ns`; the reason when it cannot be taken (of
    // another size, earlier than the picture before, after finish, the encoder
    // failed).
    std::optional<std::string> add(const Frame& picture, std::uint64_t time_ns);
    // Ends the video at `end_ns` (taken as the last picture's instant when earlier)
    // and gives the file's bytes; the reason when there is no picture or the
    // encoder fails. Nothing is taken after it. Without `hold_end` the last picture
    // ends at `end_ns`: a part that a later recording takes up (it rests nowhere).
    std::optional<std::string> finish(std::uint64_t end_ns, std::string* bytes, bool hold_end = true);

    const VideoSummary& summary() const { return m_summary; }
    const VideoSettings& settings() const { return m_settings; }
    bool has_pictures() const { return m_summary.pictures > 0; }

    struct Encoder;

private:
    VideoEncoder(const VideoSettings& settings, std::unique_ptr<Encoder> encoder);
    // How long the picture shown plays when the next one comes at `next_ns`.
    std::uint64_t shown_ns(std::uint64_t next_ns) const;
    std::optional<std::string> encode(const Frame& picture);

    VideoSettings m_settings;
    std::unique_ptr<Encoder> m_encoder;
    // The picture shown (straight ARGB words, row after row) and when it appeared
    // on the device clock; the video's time at which it appeared.
    std::vector<std::uint32_t> m_shown;
    std::uint64_t m_shown_since_ns = 0;
    std::uint64_t m_last_ns = 0;
    std::uint64_t m_first_ns = 0;
    std::uint64_t m_video_ns = 0;
    bool m_finished = false;
    VideoSummary m_summary;
};

// The frames of an animated WebP file, for tests and tools that look back at a
// video: each fully composed picture with how long it shows.
struct DecodedFrame {
    Frame picture;
    int end_ms = 0;  // when the frame ends, as libwebp's decoder counts
    int duration_ms = 0;
};
struct DecodedVideo {
    int width = 0;
    int height = 0;
    int loop_count = 0;
    std::vector<DecodedFrame> frames;
};
// Nothing when the bytes are no animated WebP that libwebp's demuxer reads.
std::optional<DecodedVideo> decode_video(const std::string& bytes);

}  // namespace render
