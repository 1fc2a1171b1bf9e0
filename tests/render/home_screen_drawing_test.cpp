// The home screen as a person sees it: the status bar's time, signal and battery,
// the dock's icons, every icon in its app's colour, names in any script, and the
// switcher's cards each showing a small picture of its app.

#include <unistd.h>

#include <filesystem>

#include "paint_helpers.h"
#include "render_test_support.h"
#include "springboard/device.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "text_painter.h"

using namespace render_test;

namespace {

const std::string memo = "com.example.memo";
const std::string memo_name = "メモ帳";  // Japanese: kana and a kanji

const Pixel wallpaper{28, 43, 77, 255};  // (0.11, 0.17, 0.30)
const Pixel white{255, 255, 255, 255};

CGPoint centre(CGRect r) { return CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2); }

// Pixels of the rectangle (points) much brighter than the wallpaper: text and marks.
int bright_pixels(const Frame& frame, CGRect points) {
    // The rectangle is in points and the frame in pixels, so both edges are multiplied by the
    // scale. The right and lower edges are left out, so rectangles that touch share no pixel.
    int count = 0;
    const double s = frame.scale();
    for (int y = int(points.origin.y * s); y < int((points.origin.y + points.size.height) * s); ++y)
        for (int x = int(points.origin.x * s); x < int((points.origin.x + points.size.width) * s); ++x) {
            const Pixel p = frame.pixel(x, y);
            // The three channels must sum to more than 540. The wallpaper sums to 28 + 43 + 77 =
            // 148, so plain background is far from counting.
            if (p.red + p.green + p.blue > 3 * 180) ++count;
        }
    return count;
}

class HomeScreenDrawing : public ::testing::Test {
protected:
    // The device gets a folder of its own, which has to exist before the boot and is removed after
    // each test.
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("render_home_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        springboard::DeviceConfig config;
        for (auto [bundle, name] : {std::pair<std::string, std::string>{"com.example.notes", "Notes"},
                                    {"com.example.maps", "Maps"}, {memo, memo_name}}) {
            springboard::AppConfig app;
            app.bundle_identifier = bundle;
            app.display_name = name;
            // Running at boot puts the apps in the switcher, where the card test expects one card
            // for each of the three.
            app.running_at_boot = true;
            config.apps.push_back(app);
        }
        config.root = root.string();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test draws a device
        // that did not boot.
        ASSERT_TRUE(springboard::boot(config, &error)) << error;
        // Work already due on the dispatch clock runs now, so the first frame a test draws comes
        // after it.
        dispatch_control::run_due();
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

TEST_F(HomeScreenDrawing, TheStatusBarShowsTheTimeTheSignalAndTheBattery) {
    Frame frame = draw();
    EXPECT_TRUE(near(at(frame, 200, 22), wallpaper)) << "the bar is see-through";
    EXPECT_GT(bright_pixels(frame, CGRectMake(20, 8, 64, 28)), 150) << "the time's digits";
    EXPECT_EQ(bright_pixels(frame, CGRectMake(90, 0, 200, 44)), 0) << "nothing in the middle";
    // The battery's level and the tallest and shortest signal bars, from the right.
    EXPECT_TRUE(near(at(frame, 352, 22), white)) << "battery level";
    EXPECT_TRUE(near(at(frame, 333, 25), white)) << "tallest bar";
    EXPECT_TRUE(near(at(frame, 333, 14), wallpaper)) << "above the tallest bar";
    EXPECT_TRUE(near(at(frame, 319.5, 26.5), white)) << "shortest bar";
    EXPECT_TRUE(near(at(frame, 319.5, 21), wallpaper)) << "above the shortest bar";

    // Twenty minutes on, other digits.
    const int before = bright_pixels(frame, CGRectMake(20, 8, 64, 28));
    // The clock is moved, not waited for: 20 * 60 * 1000 ms is twenty minutes, which takes the
    // time from 9:41 to 10:01.
    dispatch_control::advance(20 * 60 * 1000 * ms);
    frame = draw();
    EXPECT_EQ(springboard::status_bar()->time, "10:01");
    // The text is not read from the picture; a changed count of bright pixels in the same
    // rectangle is the sign that the digits were redrawn.
    EXPECT_NE(bright_pixels(frame, CGRectMake(20, 8, 64, 28)), before);
}

TEST_F(HomeScreenDrawing, IconsAndTheDockShowTheirAppsColours) {
    const Frame frame = draw();
    for (const springboard::IconInfo& icon : springboard::icons()) {
        SCOPED_TRACE(icon.bundle_identifier);
        const CGRect r = icon.screen_rect;
        // The sample lies 30 points below the top, inside the picture; the name is looked for
        // separately, in the 16 points that start 64 below the top.
        EXPECT_TRUE(near(at(frame, r.origin.x + r.size.width / 2, r.origin.y + 30), app_pixel(icon.bundle_identifier)));
        EXPECT_GT(bright_pixels(frame, CGRectMake(r.origin.x, r.origin.y + 64, r.size.width, 16)), 20) << "its name";
    }
    const std::vector<springboard::DockIconInfo> dock = springboard::dock_icons();
    ASSERT_EQ(dock.size(), 4u);
    for (const springboard::DockIconInfo& icon : dock)
        EXPECT_TRUE(near(at(frame, centre(icon.screen_rect).x, centre(icon.screen_rect).y), app_pixel(icon.identifier)))
            << icon.name;
    // Between two icons the platter lightens the wallpaper.
    const double between = (CGRectGetMaxX(dock[0].screen_rect) + dock[1].screen_rect.origin.x) / 2;
    // The sample is level with the icons' centres, halfway across the gap. Each channel moves
    // about 22% of the way to white: for red 28 + 0.22 * 227 = 78.
    const Pixel platter = at(frame, between, centre(dock[0].screen_rect).y);
    EXPECT_TRUE(near(platter, Pixel{78, 90, 116, 255}, 4)) << text(platter);
}

// Each sample is drawn with glyphs of its own (no character falls back to a box) and
// leaves ink.
TEST_F(HomeScreenDrawing, TextInAnyScriptIsDrawnWithRealGlyphs) {
    render::TextPainter painter;
    const render::TextStyle style{17, 0, 0, 1};
    for (const char* sample : {"メモ帳", "笔记本", "繁體中文", "한국어", "Ελληνικά", "Кириллица", "עברית", "Notes"}) {
        SCOPED_TRACE(sample);
        // Ink alone proves little, since a fallback box leaves ink too. The count of unknown
        // glyphs rules out boxes, and the ink count below rules out a blank result.
        EXPECT_EQ(painter.unknown_glyphs(sample, style, 400), 0) << "it would show boxes";
        // A new frame for each sample keeps the ink of one script from counting for the next.
        std::optional<Frame> frame = Frame::make(400, 40, 1);
        cairo_t* cr = cairo_create(frame->surface());
        painter.draw(cr, sample, style, CGRectMake(0, 0, 400, 40), {1, 1, 1, 1});
        cairo_destroy(cr);
        EXPECT_GT(inked_pixels(*frame, CGRectMake(0, 0, 400, 40)), 40);
    }
    // This is a private-use code point, to which Unicode assigns no character. It shows that the
    // counter can report a miss, without which the zeros above would mean nothing.
    EXPECT_EQ(painter.unknown_glyphs("\U0010FFFD", style, 400), 1) << "a character no font has counts";
}

TEST_F(HomeScreenDrawing, CardsShowASmallPictureOfTheirApp) {
    ASSERT_TRUE(springboard::open_switcher());
    const Frame frame = draw();
    const std::vector<springboard::CardInfo> cards = springboard::switcher_cards();
    ASSERT_EQ(cards.size(), 3u);
    for (const springboard::CardInfo& card : cards) {
        SCOPED_TRACE(card.bundle_identifier);
        const CGRect r = card.screen_rect;
        // Offsets below are given in points of the 390-wide screen and scaled to the card: on a
        // card 195 wide s is 0.5, so the strip is sampled 97.5 across and 15 down.
        const double s = r.size.width / 390;  // the face is the screen's size, shrunk to the card
        const Pixel face = app_pixel(card.bundle_identifier);
        // The expected strip colour comes from the app's own colour made a quarter darker, so the
        // check holds for whatever colour an app is given.
        const Pixel strip = pixel_of(render::shaded(rgba(springboard::app_color(card.bundle_identifier)), -0.25));
        EXPECT_TRUE(near(at(frame, r.origin.x + 195 * s, r.origin.y + 30 * s), strip, 3)) << "the status-bar strip";
        EXPECT_TRUE(near(at(frame, r.origin.x + 6 * s, r.origin.y + 400 * s), face, 3)) << "left of the rows";
        const Pixel row = at(frame, r.origin.x + 200 * s, r.origin.y + 120 * s);
        // The row only has to be clearly lighter than the face, by more than 40 over the three
        // channels together, so its exact tint is left open.
        EXPECT_GT(row.red + row.green + row.blue, face.red + face.green + face.blue + 40) << "a content row";
        // One point in from the corner of the rectangle the rounding has already cut the card
        // away; the wide tolerance of 20 keeps a slightly blended edge from passing as background.
        EXPECT_FALSE(near(at(frame, r.origin.x + 1, r.origin.y + 1), face, 20)) << "outside the rounded corner";
    }
}

}  // namespace
