// `run --video` and `demo --video` seen from outside: the frames a known scenario
// gives and how long each shows, idle spans shortened or kept, the caption strip,
// an animation's in-between frames, and files that libwebp's demuxer reads back.

#include <gtest/gtest.h>

#include "render/video_encoder.h"
#include "sim_process.h"

namespace {

using sim_test::read_file;
using SimVideo = sim_test::SimProcess;

std::vector<int> durations(const render::DecodedVideo& video) {
    std::vector<int> out;
    for (const auto& frame : video.frames) out.push_back(frame.duration_ms);
    return out;
}

bool same_picture(const render::Frame& a, const render::Frame& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// The frame the video shows at `ms`.
const render::Frame& shown_at(const render::DecodedVideo& video, int ms) {
    for (const auto& frame : video.frames)
        if (ms < frame.end_ms) return frame.picture;
    return video.frames.back().picture;
}

render::DecodedVideo decoded(const std::filesystem::path& file) {
    std::optional<render::DecodedVideo> video = render::decode_video(read_file(file));
    if (!video || video->frames.empty()) {
        ADD_FAILURE() << file << " is no animated WebP";
        std::abort();
    }
    return std::move(*video);
}

TEST_F(SimVideo, AKnownScenarioGivesItsFramesAndTimes) {
    // The home screen for 2 s, then the switcher (from the frame after 2.0 s on,
    // since it opens after the wait's last frame) for 0.5 s.
    write("idle.scenario",
          "app com.example.notes \"Notes\" running\n"
          "boot\n"
          "wait 2\n"
          "step \"The switcher\"\n"
          "switcher\n"
          "wait 0.5\n");
    struct Case {
        std::vector<std::string> options;
        int height;
        std::vector<int> durations;
    };
    const Case cases[] = {
        // The idle home screen shows a second; the end rests a second.
        {{}, 844, {1000, 1000}},
        {{"--real-time"}, 844, {2033, 1000}},
        {{"--caption", "--fps", "10"}, 844 + 22, {1000, 1000}},
        {{"--real-time", "--fps", "4"}, 844, {2250, 1000}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"run", "idle.scenario", "--video", "out/idle.webp"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        sim_test::Outcome run = sim(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "out/idle.webp\n");
        render::DecodedVideo video = decoded(m_dir / "out/idle.webp");
        EXPECT_EQ(video.width, 390);
        EXPECT_EQ(video.height, c.height);
        EXPECT_EQ(video.loop_count, 0);
        EXPECT_EQ(durations(video), c.durations) << testing::PrintToString(c.options);
        EXPECT_FALSE(same_picture(video.frames[0].picture, video.frames[1].picture));
        if (c.height > 844) {
            // The strip is dark, with the step's text from the switcher's frame on.
            EXPECT_EQ(video.frames[0].picture.pixel(300, 855), (render::Pixel{28, 28, 33, 255}));
            bool text = false;
            for (int x = 8; x < 120 && !text; ++x)
                for (int y = 848; y < 862 && !text; ++y) text = video.frames[1].picture.pixel(x, y).red > 150;
            EXPECT_TRUE(text) << "the caption's text";
        }
    }
}

TEST_F(SimVideo, ARebootKeepsRecordingInTheSameVideo) {
    // The home screen and the switcher half a second each, then the home screen
    // again after the reboot for 1.5 s, in one video as long as the run.
    write("reboot.scenario",
          "app com.example.notes \"Notes\" running\n"
          "boot\nwait 0.5\nswitcher\nwait 0.5\nreboot\nwait 1.5\n");
    sim_test::Outcome run = sim({"run", "reboot.scenario", "--video", "out/reboot.webp", "--real-time"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "out/reboot.webp\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "out/reboot.webp.part"));
    render::DecodedVideo video = decoded(m_dir / "out/reboot.webp");
    EXPECT_NEAR(video.frames.back().end_ms, 2500, 40) << testing::PrintToString(durations(video));
    EXPECT_FALSE(same_picture(shown_at(video, 250), shown_at(video, 750)));
    EXPECT_TRUE(same_picture(shown_at(video, 250), shown_at(video, 1250)));
}

TEST_F(SimVideo, TheMinimiseAnimationShowsInBetweenFrames) {
    // The tap's touch-up at 0.95 s minimises with a 0.2 s animation.
    write("minimise.scenario",
          "app com.example.notes \"Notes\" running\n"
          "boot\n"
          "switcher\n"
          "longpress-card com.example.notes\n"
          "wait 0.3\n"
          "button 0 min\n"
          "wait 0.5\n"
          "expect windows.0.isOpen == false\n");
    sim_test::Outcome run = sim({"run", "minimise.scenario", "--video", "minimise.webp", "--video-scale", "0.5"});
    ASSERT_EQ(run.status, 0) << run.err;
    render::DecodedVideo video = decoded(m_dir / "minimise.webp");
    EXPECT_EQ(video.width, 195);
    EXPECT_EQ(video.height, 422);
    // Nothing idles for a second, so the video's time is the device's.
    const render::Frame& open = shown_at(video, 930);
    const render::Frame& middle = shown_at(video, 1050);
    const render::Frame& minimised = shown_at(video, 1300);
    EXPECT_FALSE(same_picture(open, minimised));
    EXPECT_FALSE(same_picture(middle, open)) << "the animation has begun";
    EXPECT_FALSE(same_picture(middle, minimised)) << "and not yet ended";
    std::size_t animating = 0;
    for (const auto& frame : video.frames) animating += frame.end_ms > 950 && frame.end_ms <= 1170;
    EXPECT_GE(animating, 5u) << "a frame every 1/30 s of the 0.2 s";
}

TEST_F(SimVideo, AFailedRunsVideoIsWrittenUpToItsLine) {
    write("fails.scenario", "boot\nwait 0.2\nexpect windows.length == 1\nwait 5\n");
    sim_test::Outcome run = sim({"run", "fails.scenario", "--video", "fails.webp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("fails.scenario:3: expect windows.length == 1: got 0"), std::string::npos) << run.err;
    render::DecodedVideo video = decoded(m_dir / "fails.webp");
    // 0.2 s of the home screen and nothing else: libwebp writes a single picture as
    // a still image.
    EXPECT_EQ(video.frames.size(), 1u);

    sim_test::Outcome unwritable = sim({"run", "fails.scenario", "--video", "/proc/none/x.webp"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("fails.scenario: video: cannot write /proc/none/x.webp"), std::string::npos)
        << unwritable.err;
}

TEST_F(SimVideo, TheDemoRecordsItsStoryWithCaptions) {
    sim_test::Outcome demo = sim({"demo", "--out", "shots", "--no-screenshots", "--video", "--fps", "15"});
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.out.find("video: shots/demo.webp ("), std::string::npos) << demo.out;
    render::DecodedVideo video = decoded(m_dir / "shots/demo.webp");
    EXPECT_EQ(video.width, 390);
    EXPECT_EQ(video.height, 844 + 22);
    EXPECT_GT(video.frames.size(), 20u);
}

}  // namespace
