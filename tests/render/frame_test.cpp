// Frames, scales and PNG files.

#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "render_test_support.h"

using namespace render_test;

namespace {

TEST(Frames, TheScaleIsCheckedAndSizesTheImage) {
    struct Case {
        double scale;
        bool usable;
    };
    // The upper limit of 8 is itself allowed. Zero, negative, NaN and infinite scales have to be
    // turned away before any image size is computed from them.
    const Case cases[] = {{1, true},   {2, true},    {0.5, true},           {8, true},        {0, false},
                          {-1, false}, {8.5, false}, {std::nan(""), false}, {INFINITY, false}};
    uikit_control::set_screen_size(CGSizeMake(195, 422));
    render::ScreenRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // scale_problem() returns nothing for a usable scale. Its answer and the renderer's must
        // agree, so a caller can check a scale before rendering.
        EXPECT_EQ(!render::scale_problem(c.scale), c.usable);
        render::RenderOptions options;
        options.scale = c.scale;
        const std::optional<Frame> frame = renderer.render(options);
        ASSERT_EQ(frame.has_value(), c.usable);
        if (!frame) continue;
        // Part pixels round up, so the edge of the screen is not cut off: at scale 0.5 the width
        // 97.5 becomes 98, while the height is exactly 211.
        EXPECT_EQ(frame->width(), static_cast<int>(std::ceil(195 * c.scale)));
        EXPECT_EQ(frame->height(), static_cast<int>(std::ceil(422 * c.scale)));
        EXPECT_EQ(frame->pixel(0, 0), (Pixel{0, 0, 0, 255})) << "an empty screen is black";
    }
}

TEST(Frames, AScreenWithoutAreaGivesNoFrame) {
    uikit_control::set_screen_size(CGSizeMake(0, 0));
    EXPECT_FALSE(render::render_screen(2));
}

// Valid columns run from 0 to 3, so -1 and 4 are the nearest misses on either side. Reading there
// must give a clear pixel rather than touch memory outside the image.
TEST(Frames, PixelsOutsideTheImageAreTransparent) {
    std::optional<Frame> frame = Frame::make(4, 4, 1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixel(-1, 0), transparent);
    EXPECT_EQ(frame->pixel(4, 0), transparent);
    EXPECT_FALSE(Frame::make(0, 4, 1));
    // Cairo's image surfaces stop at 32767 pixels a side, so a width of 40000 has to come back as
    // no frame.
    EXPECT_FALSE(Frame::make(40000, 4, 1));
}

// A 3 x 2 picture with a marked corner each: red top left, green top right, blue
// bottom left; turned, each corner lands where a turn of the paper puts it.
TEST(Frames, ATurnedFrameMovesEveryPixelAsTheTurnSays) {
    uikit_control::set_screen_size(CGSizeMake(3, 2));
    Ref<> window = make_window(CGRectMake(0, 0, 3, 2));
    // At scale 1 each dot fills exactly one pixel, which leaves three of the six clear. The window
    // keeps its subviews, so a dot may drop its own reference at the end of the pass.
    for (auto [x, y, c] : {std::tuple{0, 0, color(1, 0, 0)}, {2, 0, color(0, 1, 0)}, {0, 1, color(0, 0, 1)}}) {
        Ref<> dot = make_view(CGRectMake(x, y, 1, 1));
        set_background(dot, c);
        add(window, dot);
    }
    const Frame frame = draw(1);
    struct Case {
        int turns;
        int width, height;
        CGPoint red, green, blue;
    };
    // One clockwise turn sends (x, y) to (1 - y, x) in a picture 2 high: green at (2, 0) lands on
    // (1, 2) and blue at (0, 1) on (0, 0). Turns count modulo 4, so 5 acts as 1 and -1 as 3.
    const Case cases[] = {
        {0, 3, 2, {0, 0}, {2, 0}, {0, 1}},
        {1, 2, 3, {1, 0}, {1, 2}, {0, 0}},   // clockwise: the left column becomes the top row
        {2, 3, 2, {2, 1}, {0, 1}, {2, 0}},
        {-1, 2, 3, {0, 2}, {0, 0}, {1, 2}},  // anticlockwise, as 3
        {3, 2, 3, {0, 2}, {0, 0}, {1, 2}},
        {5, 2, 3, {1, 0}, {1, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns);
        const std::optional<Frame> turned = frame.turned(c.turns);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->width(), c.width);
        EXPECT_EQ(turned->height(), c.height);
        EXPECT_EQ(turned->scale(), 1);
        EXPECT_EQ(turned->pixel(int(c.red.x), int(c.red.y)), red);
        EXPECT_EQ(turned->pixel(int(c.green.x), int(c.green.y)), green);
        EXPECT_EQ(turned->pixel(int(c.blue.x), int(c.blue.y)), blue);
        // Counting the clear pixels catches a turn that smears or repeats a dot, which the three
        // corner checks alone would let through.
        int clear = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) clear += turned->pixel(x, y) == transparent;
        EXPECT_EQ(clear, 3) << "the other pixels stay clear";
    }
}

TEST(Frames, APngIsWrittenOrTheReasonGiven) {
    uikit_control::set_screen_size(CGSizeMake(20, 10));
    Ref<> window = make_window(CGRectMake(0, 0, 20, 10));
    set_background(window, color(1, 0, 0));
    const std::optional<Frame> frame = render::render_screen(1);
    ASSERT_TRUE(frame);
    // The process id in the folder's name keeps test processes running at the same time out of
    // each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("render_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "shot.png").string();
    EXPECT_EQ(render::write_png(*frame, path), std::nullopt);
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // A PNG file starts with a byte that is not text, followed by the letters, hence the step of
    // one.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    // Reading it back gives the pixels drawn.
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed read through the surface's status, not through a null pointer, so the
    // status is checked before the data is touched.
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 20);
    // Cairo packs a pixel into one 32-bit number with alpha on top, then red, green and blue:
    // opaque red is 0xffff0000 on any byte order.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(read))[0], 0xffff0000u);
    cairo_surface_destroy(read);

    // The folder "missing" is never created, so the write must fail, and the message has to name
    // the path for a person to act on it.
    const std::optional<std::string> error = render::write_png(*frame, (folder / "missing" / "shot.png").string());
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("missing"), std::string::npos) << *error;
    std::filesystem::remove_all(folder);
}

}  // namespace
