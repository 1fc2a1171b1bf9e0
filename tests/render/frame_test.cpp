// Frames, scales and PNG files.

#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "render_test_support.h"

using namespace render_test;

namespace {

TEST(Frames, TheScaleIsCheckedAndSizesTheImage) {
    struct Case {
        double scale;
        bool usable;
    };
    const Case cases[] = {{1, true},   {2, true},    {0.5, true},           {8, true},        {0, false},
                          {-1, false}, {8.5, false}, {std::nan(""), false}, {INFINITY, false}};
    uikit_control::set_screen_size(CGSizeMake(195, 422));
    render::ScreenRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(!render::scale_problem(c.scale), c.usable);
        render::RenderOptions options;
        options.scale = c.scale;
        const std::optional<Frame> frame = renderer.render(options);
        ASSERT_EQ(frame.has_value(), c.usable);
        if (!frame) continue;
        EXPECT_EQ(frame->width(), static_cast<int>(std::ceil(195 * c.scale)));
        EXPECT_EQ(frame->height(), static_cast<int>(std::ceil(422 * c.scale)));
        EXPECT_EQ(frame->pixel(0, 0), (Pixel{0, 0, 0, 255})) << "an empty screen is black";
    }
}

TEST(Frames, AScreenWithoutAreaGivesNoFrame) {
    uikit_control::set_screen_size(CGSizeMake(0, 0));
    EXPECT_FALSE(render::render_screen(2));
}

TEST(Frames, PixelsOutsideTheImageAreTransparent) {
    std::optional<Frame> frame = Frame::make(4, 4, 1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixel(-1, 0), transparent);
    EXPECT_EQ(frame->pixel(4, 0), transparent);
    EXPECT_FALSE(Frame::make(0, 4, 1));
    EXPECT_FALSE(Frame::make(40000, 4, 1));
}

TEST(Frames, APngIsWrittenOrTheReasonGiven) {
    uikit_control::set_screen_size(CGSizeMake(20, 10));
    Ref<> window = make_window(CGRectMake(0, 0, 20, 10));
    set_background(window, color(1, 0, 0));
    const std::optional<Frame> frame = render::render_screen(1);
    ASSERT_TRUE(frame);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("render_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "shot.png").string();
    EXPECT_EQ(render::write_png(*frame, path), std::nullopt);
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    // Reading it back gives the pixels drawn.
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 20);
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(read))[0], 0xffff0000u);
    cairo_surface_destroy(read);

    const std::optional<std::string> error = render::write_png(*frame, (folder / "missing" / "shot.png").string());
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("missing"), std::string::npos) << *error;
    std::filesystem::remove_all(folder);
}

}  // namespace
