// Animated WebP videos: frames only where the picture changes, times from the
// device clock, idle spans shortened unless in real time, and files that libwebp's
// demuxer reads back to the pictures given.

#include <cairo.h>

#include "render/video_encoder.h"
#include "render_test_support.h"

using namespace render_test;

namespace {

using render::VideoEncoder;
using render::VideoSettings;

// In nanoseconds, the unit of the times passed to the encoder.
constexpr std::uint64_t second = 1'000'000'000;

// The scale of 1 makes one unit one pixel, so w and h are also the bounds for pixel(). It aborts
// on failure because GoogleTest's ASSERT macros need a function that returns void, and there is no
// frame to return.
Frame filled(int w, int h, double r, double g, double b, double a = 1) {
    std::optional<Frame> frame = Frame::make(w, h, 1);
    if (!frame) std::abort();
    cairo_t* cr = cairo_create(frame->surface());
    cairo_set_source_rgba(cr, r, g, b, a);
    // SOURCE stores the colour together with its alpha instead of blending it over what the
    // surface held.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before a surface's pixels are read other than through cairo itself.
    cairo_surface_flush(frame->surface());
    return std::move(*frame);
}

std::unique_ptr<VideoEncoder> encoder(int w, int h, bool real_time = false) {
    VideoSettings settings;
    settings.width = w;
    settings.height = h;
    settings.real_time = real_time;
    std::string error;
    auto made = VideoEncoder::make(settings, &error);
    EXPECT_TRUE(made) << error;
    return made;
}

// Ends the video and decodes it again, so the tests judge the file's contents and not the
// encoder's own state. The encoder accepts no more pictures after this, though its summary can
// still be read.
render::DecodedVideo finished(VideoEncoder& video, std::uint64_t end_ns) {
    std::string bytes;
    auto problem = video.finish(end_ns, &bytes);
    EXPECT_FALSE(problem) << *problem;
    std::optional<render::DecodedVideo> decoded = render::decode_video(bytes);
    if (!decoded) {
        ADD_FAILURE() << "libwebp cannot read the video back";
        std::abort();
    }
    EXPECT_EQ(video.summary().bytes, bytes.size());
    return std::move(*decoded);
}

std::vector<int> durations(const render::DecodedVideo& video) {
    std::vector<int> out;
    for (const auto& frame : video.frames) out.push_back(frame.duration_ms);
    return out;
}

// One step is 33.3 ms. Red holds for two steps, 66.7 ms, which rounds to 67, and blue for three,
// 100 ms. The last red has only 200 ms of device time but is given 1000, so the video lasts 1167
// ms while device_ns stays near 367 ms. Starting at 5 s shows that times count from the first
// picture.
TEST(Videos, APictureShowsUntilTheNextDifferentOne) {
    auto video = encoder(8, 6);
    const Frame red = filled(8, 6, 1, 0, 0), blue = filled(8, 6, 0, 0, 1);
    // 30 frames a second: red, red, blue, blue, blue, red; the end 0.2 s later.
    const std::uint64_t step = second / 30;
    const Frame* pictures[] = {&red, &red, &blue, &blue, &blue, &red};
    // add() returns a problem or nothing, so false means the picture was accepted. A repeated
    // picture is accepted too: it counts in the summary's pictures but makes no new frame.
    for (std::size_t i = 0; i < std::size(pictures); ++i) ASSERT_FALSE(video->add(*pictures[i], 5 * second + i * step));
    render::DecodedVideo decoded = finished(*video, 5 * second + 5 * step + second / 5);
    EXPECT_EQ(decoded.width, 8);
    EXPECT_EQ(decoded.height, 6);
    EXPECT_EQ(decoded.loop_count, 0) << "loops forever";
    EXPECT_EQ(durations(decoded), (std::vector<int>{67, 100, 1000})) << "the last picture rests a second";
    EXPECT_EQ(decoded.frames[0].picture.pixel(3, 3), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(decoded.frames[1].picture.pixel(3, 3), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(decoded.frames[2].picture.pixel(7, 5), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(video->summary().pictures, 6u);
    EXPECT_EQ(video->summary().frames, 3u);
    EXPECT_EQ(video->summary().device_ns, 5 * step + second / 5);
    EXPECT_EQ(video->summary().video_ms, 1167u);
}

TEST(Videos, IdleSpansAreShortenedToASecondUnlessInRealTime) {
    for (bool real_time : {false, true}) {
        SCOPED_TRACE(real_time);
        auto video = encoder(4, 4, real_time);
        const Frame grey = filled(4, 4, 0.5, 0.5, 0.5), green = filled(4, 4, 0, 1, 0);
        // Grey for 3.5 s, green for 0.4 s, grey again for 2 s to the end.
        ASSERT_FALSE(video->add(grey, 0));
        // The same grey comes again each tenth of a second up to 3.4 s. These repeats must neither
        // split the span nor keep it from being shortened.
        for (std::uint64_t t = second / 10; t < 3500'000'000; t += second / 10) ASSERT_FALSE(video->add(grey, t));
        ASSERT_FALSE(video->add(green, 3500'000'000));
        ASSERT_FALSE(video->add(grey, 3900'000'000));
        render::DecodedVideo decoded = finished(*video, 5900'000'000);
        // Green's 400 ms is below the one second limit and is kept in both modes. It is not
        // stretched to a second either, since it is not the last picture.
        EXPECT_EQ(durations(decoded), real_time ? (std::vector<int>{3500, 400, 2000}) : (std::vector<int>{1000, 400, 1000}));
    }
}

// Half transparent orange must come back with red still near 255 and green near 128. Premultiplied
// values would be about half of that. The tolerance allows for rounding when 8-bit colours are
// multiplied by alpha and divided back.
TEST(Videos, StraightAlphaSurvivesTheRoundTrip) {
    auto video = encoder(2, 2);
    ASSERT_FALSE(video->add(filled(2, 2, 1, 0.5, 0, 0.5), 0));
    render::DecodedVideo decoded = finished(*video, second);
    ASSERT_EQ(decoded.frames.size(), 1u);
    const Pixel p = decoded.frames[0].picture.pixel(1, 1);
    EXPECT_NEAR(p.red, 255, 2);
    EXPECT_NEAR(p.green, 128, 2);
    EXPECT_EQ(p.blue, 0);
    EXPECT_NEAR(p.alpha, 128, 1);
}

TEST(Videos, WhatCannotBeEncodedIsRefused) {
    std::string error;
    // WebP allows at most 16383 pixels a side, so 16384 is the first size too large.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{16384, 10}}) {
        VideoSettings settings;
        settings.width = w;
        settings.height = h;
        EXPECT_FALSE(VideoEncoder::make(settings, &error)) << w << "x" << h;
        EXPECT_NE(error.find("pixels a side"), std::string::npos) << error;
    }

    // One encoder goes through the refusals in order. A refused picture leaves it usable: after
    // the wrong size it takes a picture at 1 s, and after the one that came too early it can still
    // be finished. The successful finish then closes it, which the two checks after it depend on.
    auto video = encoder(4, 4);
    std::string bytes;
    EXPECT_EQ(encoder(4, 4)->finish(second, &bytes), "the video has no picture");
    EXPECT_EQ(video->add(filled(5, 4, 1, 1, 1), 0), "a picture of 5x4 in a video of 4x4");
    ASSERT_FALSE(video->add(filled(4, 4, 1, 1, 1), second));
    EXPECT_EQ(video->add(filled(4, 4, 0, 0, 0), second / 2), "a picture earlier than the one before");
    EXPECT_FALSE(video->finish(0, &bytes)) << "an end before the last picture ends at it";
    EXPECT_EQ(video->add(filled(4, 4, 1, 1, 1), 2 * second), "the video is finished");
    EXPECT_EQ(video->finish(3 * second, &bytes), "the video is finished");
    // It opens like a WebP file, but the rest is no valid container, so decoding must give no
    // value.
    EXPECT_FALSE(render::decode_video("RIFF....WEBPVP8 nothing"));
}

}  // namespace
