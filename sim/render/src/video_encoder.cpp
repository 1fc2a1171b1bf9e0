// Animated WebP through libwebp's animation encoder. Pictures identical to the one
// shown never reach the encoder: the shown picture's time on screen just grows.

#include "render/video_encoder.h"

#include <cairo.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace render {

namespace {

constexpr std::uint64_t ns_per_ms = 1'000'000;

// Rounds to the nearest millisecond, and stops at INT32_MAX: 1'499'999 ns gives 1, 1'500'000 ns
// gives 2.
int milliseconds(std::uint64_t ns) { return static_cast<int>(std::min<std::uint64_t>((ns + ns_per_ms / 2) / ns_per_ms, INT32_MAX)); }

// The picture's pixels as straight-alpha ARGB words without row padding, as
// libwebp imports them.
void straight_pixels(const Frame& picture, std::vector<std::uint32_t>& out) {
    // Cairo may hold drawing back, so it is flushed before the memory is read directly.
    cairo_surface_flush(picture.surface());
    const int w = picture.width(), h = picture.height();
    const int stride = cairo_image_surface_get_stride(picture.surface());
    const unsigned char* data = cairo_image_surface_get_data(picture.surface());
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        std::uint32_t* to = out.data() + static_cast<std::size_t>(y) * w;
        // The row is copied whole and then only pixels that are not opaque are changed, since
        // opaque ones are the same in both forms.
        std::memcpy(to, row, static_cast<std::size_t>(w) * 4);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = to[x] >> 24;
            if (a == 255) continue;
            if (a == 0) {
                // Avoids dividing by 0, and gives all fully transparent pixels one value, so they
                // compare equal in add().
                to[x] = 0;
                continue;
            }
            // Undoes the premultiplication, rounding to nearest: a component of 64 at alpha 128
            // gives (16320 + 64) / 128 = 128. As premultiplied components do not exceed alpha, the
            // result stays within 255.
            auto straight = [a](std::uint32_t c) { return (c * 255 + a / 2) / a; };
            to[x] = a << 24 | straight(to[x] >> 16 & 0xff) << 16 | straight(to[x] >> 8 & 0xff) << 8 | straight(to[x] & 0xff);
        }
    }
}

}  // namespace

// Owns the libwebp encoder and the state that goes with it. scratch carries the converted pixels
// from add() to encode().
struct VideoEncoder::Encoder {
    WebPAnimEncoder* anim = nullptr;
    WebPConfig config{};
    std::vector<std::uint32_t> scratch;
    // Starts at -1 so that the first picture may stand at 0 ms, given that each one must be at
    // least 1 ms after the last.
    int last_ms = -1;

    ~Encoder() {
        // Still null when make() gives up before the encoder has started.
        if (anim) WebPAnimEncoderDelete(anim);
    }
    std::string error() const {
        const char* text = anim ? WebPAnimEncoderGetError(anim) : nullptr;
        return text && *text ? text : "the WebP encoder failed";
    }
};

std::unique_ptr<VideoEncoder> VideoEncoder::make(const VideoSettings& settings, std::string* error) {
    auto fail = [error](const std::string& reason) {
        if (error) *error = reason;
        return std::unique_ptr<VideoEncoder>();
    };
    // WebP's canvas ends at 16383 pixels a side.
    if (settings.width < 1 || settings.height < 1 || settings.width > WEBP_MAX_DIMENSION ||
        settings.height > WEBP_MAX_DIMENSION)
        return fail("a video picture is 1 to " + std::to_string(WEBP_MAX_DIMENSION) + " pixels a side, not " +
                    std::to_string(settings.width) + "x" + std::to_string(settings.height));
    auto encoder = std::make_unique<Encoder>();
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&encoder->config))
        return fail("this libwebp is not the one the simulator was built with");
    options.anim_params.loop_count = 0;  // forever
    options.allow_mixed = 0;
    // Screens are flat colours and text: lossless keeps them sharp. Method 2 at the
    // least effort is a tenth of method 0's size on screens for about the same time.
    encoder->config.lossless = 1;
    encoder->config.method = 2;
    encoder->config.quality = 0;
    if (!WebPValidateConfig(&encoder->config)) return fail("the WebP settings are refused");
    encoder->anim = WebPAnimEncoderNew(settings.width, settings.height, &options);
    if (!encoder->anim) return fail("the WebP animation encoder cannot start (out of memory?)");
    return std::unique_ptr<VideoEncoder>(new VideoEncoder(settings, std::move(encoder)));
}

VideoEncoder::VideoEncoder(const VideoSettings& settings, std::unique_ptr<Encoder> encoder)
    : m_settings(settings), m_encoder(std::move(encoder)) {}

VideoEncoder::~VideoEncoder() = default;

// How much video time the shown picture takes up to next_ns. With an idle limit of 1 s, 5 s on
// screen count as 1 s, or as 5 s in real time. next_ns must not be before m_shown_since_ns, or the
// unsigned difference wraps; add() refuses earlier times and finish() raises its end to the last
// one.
std::uint64_t VideoEncoder::shown_ns(std::uint64_t next_ns) const {
    const std::uint64_t span = next_ns - m_shown_since_ns;
    return m_settings.real_time ? span : std::min(span, m_settings.idle_limit_ns);
}

// Expects add() to have filled scratch with this picture's straight pixels; the picture itself is
// asked only for its size.
std::optional<std::string> VideoEncoder::encode(const Frame& picture) {
    Encoder& e = *m_encoder;
    WebPPicture frame;
    if (!WebPPictureInit(&frame)) return "the WebP encoder cannot take a picture";
    // Set before the allocation, which makes an ARGB buffer or YUV planes according to it.
    frame.use_argb = 1;
    frame.width = picture.width();
    frame.height = picture.height();
    // libwebp keeps ARGB pictures as native-endian 0xAARRGGBB words, as cairo does.
    if (!WebPPictureAlloc(&frame)) return "out of memory for a video frame";
    // argb_stride counts pixels, not bytes, and may exceed the width, so rows are copied one by
    // one.
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(frame.argb + static_cast<std::size_t>(y) * frame.argb_stride,
                    e.scratch.data() + static_cast<std::size_t>(y) * frame.width, static_cast<std::size_t>(frame.width) * 4);
    // A distinct picture never shares its millisecond with the one before.
    const int ms = std::max(milliseconds(m_video_ns), e.last_ms + 1);
    // The timestamp is where this picture starts; libwebp takes the previous picture's duration
    // from the difference.
    const bool added = WebPAnimEncoderAdd(e.anim, &frame, ms, &e.config);
    // Freed before the result is looked at, so that both ways out release it.
    WebPPictureFree(&frame);
    if (!added) return e.error();
    e.last_ms = ms;
    ++m_summary.frames;
    return std::nullopt;
}

std::optional<std::string> VideoEncoder::add(const Frame& picture, std::uint64_t time_ns) {
    if (m_finished) return "the video is finished";
    if (picture.width() != m_settings.width || picture.height() != m_settings.height)
        return "a picture of " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
               " in a video of " + std::to_string(m_settings.width) + "x" + std::to_string(m_settings.height);
    // Equal times are accepted; only a step back is refused, as it would make a span in shown_ns()
    // wrap.
    if (has_pictures() && time_ns < m_last_ns) return "a picture earlier than the one before";
    std::vector<std::uint32_t>& pixels = m_encoder->scratch;
    straight_pixels(picture, pixels);
    // Asked before the count goes up: the first picture starts the clock, and has none before it
    // to be compared with or timed.
    const bool first = !has_pictures();
    ++m_summary.pictures;
    m_last_ns = time_ns;
    if (first) m_first_ns = time_ns;
    // m_shown_since_ns is left alone, so the next distinct picture accounts for the whole time
    // since the shown one appeared.
    if (!first && pixels == m_shown) return std::nullopt;
    // Must come before m_shown_since_ns moves, as shown_ns() measures from it. With a 1 s idle
    // limit, distinct pictures at 0, 0.5 and 10 s start at 0, 0.5 and 1.5 s of the video.
    if (!first) m_video_ns += shown_ns(time_ns);
    m_shown_since_ns = time_ns;
    if (auto problem = encode(picture)) return problem;
    // Comes after encode(), which reads the same buffer. Swapping keeps the old allocation for the
    // next picture's conversion.
    m_shown.swap(pixels);
    return std::nullopt;
}

std::optional<std::string> VideoEncoder::finish(std::uint64_t end_ns, std::string* bytes, bool hold_end) {
    if (m_finished) return "the video is finished";
    // Set before anything can fail, so a second finish() or a later add() is refused whatever
    // happens below.
    m_finished = true;
    if (!has_pictures()) return "the video has no picture";
    // An end before the last picture is moved up to it, which keeps the differences below from
    // wrapping.
    end_ns = std::max(end_ns, m_last_ns);
    // The hold is a minimum, not an addition: a last picture shown for 0.2 s with a hold of 2 s
    // gets 2 s, and one that counts for 3 s keeps 3 s.
    const std::uint64_t end_video_ns = m_video_ns + std::max(shown_ns(end_ns), hold_end ? m_settings.end_hold_ns : 0);
    Encoder& e = *m_encoder;
    const int end_ms = std::max(milliseconds(end_video_ns), e.last_ms + 1);
    // A null picture marks the end, and its timestamp gives the last picture its duration, at
    // least 1 ms through the maximum above.
    if (!WebPAnimEncoderAdd(e.anim, nullptr, end_ms, nullptr)) return e.error();
    WebPData data;
    // Emptied first, so that clearing it is valid even when assembling fails.
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(e.anim, &data)) {
        WebPDataClear(&data);
        return e.error();
    }
    // The assembled memory is libwebp's and is released below, so the bytes are copied out before
    // that.
    if (bytes) bytes->assign(reinterpret_cast<const char*>(data.bytes), data.size);
    m_summary.bytes = data.size;
    // The device time runs uncut from the first picture to the end, while video_ms is the playing
    // time after idle limits and the hold.
    m_summary.device_ns = end_ns - m_first_ns;
    m_summary.video_ms = static_cast<std::uint64_t>(end_ms);
    WebPDataClear(&data);
    return std::nullopt;
}

std::optional<DecodedVideo> decode_video(const std::string& bytes) {
    // Only points into bytes, which must therefore stay unchanged until the decoder is deleted.
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
    options.color_mode = MODE_BGRA;  // cairo's ARGB32 byte order on little-endian hosts
    options.use_threads = 0;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return std::nullopt;
    WebPAnimInfo info;
    std::optional<DecodedVideo> video;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        video.emplace();
        video->width = static_cast<int>(info.canvas_width);
        video->height = static_cast<int>(info.canvas_height);
        video->loop_count = static_cast<int>(info.loop_count);
        int previous_ms = 0;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            std::uint8_t* pixels = nullptr;
            int end_ms = 0;
            std::optional<Frame> picture = Frame::make(video->width, video->height, 1);
            // One frame that fails discards the whole video, the pictures already decoded
            // included. Leaving by break still reaches the decoder's deletion below.
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &end_ms) || !picture) {
                video.reset();
                break;
            }
            // Straight BGRA into premultiplied ARGB words.
            cairo_surface_flush(picture->surface());
            unsigned char* to = cairo_image_surface_get_data(picture->surface());
            const int stride = cairo_image_surface_get_stride(picture->surface());
            for (int y = 0; y < video->height; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(to + static_cast<std::size_t>(y) * stride);
                for (int x = 0; x < video->width; ++x) {
                    // The decoder owns this canvas and reuses it for the next frame, so each
                    // picture takes its own copy. The bytes run blue, green, red, alpha, without
                    // row padding.
                    const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * video->width + x) * 4;
                    const std::uint32_t a = p[3];
                    // Premultiplies, rounding to nearest: 128 at alpha 128 gives (16384 + 127) /
                    // 255 = 64.
                    auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                    row[x] = a << 24 | pre(p[2]) << 16 | pre(p[1]) << 8 | pre(p[0]);
                }
            }
            // Tells cairo that the pixels were changed behind its back, so it keeps nothing it had
            // cached of them.
            cairo_surface_mark_dirty(picture->surface());
            // The decoder reports when each frame ends, counted from the start, so a duration is
            // the difference: ends of 40 and 100 ms give 40 and 60 ms.
            video->frames.push_back({std::move(*picture), end_ms, end_ms - previous_ms});
            previous_ms = end_ms;
        }
    }
    WebPAnimDecoderDelete(decoder);
    return video;
}

}  // namespace render
