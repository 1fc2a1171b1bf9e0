// Contact sheets: tiles in rows and aligned columns, each picture where the layout
// puts it, a missing picture as a grey box, labels beneath.

#include <cairo.h>

#include "render/contact_sheet.h"
#include "render_test_support.h"

using namespace render_test;

namespace {

Frame filled(int w, int h, double r, double g, double b) {
    std::optional<Frame> frame = Frame::make(w, h, 1);
    if (!frame) std::abort();
    cairo_t* cr = cairo_create(frame->surface());
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(frame->surface());
    return std::move(*frame);
}

TEST(ContactSheets, TilesLineUpInColumnsAsWideAsTheWidest) {
    const Frame red = filled(100, 40, 1, 0, 0), green = filled(50, 80, 0, 1, 0), blue = filled(120, 30, 0, 0, 1);
    render::ContactSheet sheet;
    sheet.title = "Theme preview";
    sheet.rows = {{"phone", {{"floor", &red}, {"first", &green}}}, {"pad", {{"floor", &blue}, {"missing", nullptr}}}};
    std::optional<Frame> frame = render::draw_contact_sheet(sheet);
    ASSERT_TRUE(frame);
    // Margin 16, title 30, row label 22: the first row's pictures start at y 68. The
    // first column is 120 wide (the blue one), so the second starts at 16 + 120 + 12.
    EXPECT_EQ(frame->pixel(16, 68), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(frame->pixel(115, 107), (Pixel{255, 0, 0, 255}));
    EXPECT_NE(frame->pixel(116, 68), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(frame->pixel(148, 68), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(frame->pixel(197, 147), (Pixel{0, 255, 0, 255}));
    // The second row starts below the tallest of the first (80) and its labels
    // (18) and a gap (12): 68 + 80 + 18 + 12 + 22.
    EXPECT_EQ(frame->pixel(16, 200), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(frame->pixel(135, 229), (Pixel{0, 0, 255, 255}));
    const Pixel missing = frame->pixel(148 + 30, 200 + 30);
    EXPECT_EQ(missing, (Pixel{217, 217, 225, 255})) << "a grey box where the picture is missing";
    EXPECT_EQ(frame->width(), 16 + 200 + 16) << "the columns (120 + 12 + 60), but no narrower than 200";
    EXPECT_EQ(frame->height(), 200 + 60 + 18 + 16);
    // Labels are ink on the page: some pixel of the title line is dark.
    bool title_drawn = false;
    for (int x = 16; x < 150 && !title_drawn; ++x)
        for (int y = 16; y < 46 && !title_drawn; ++y) title_drawn = frame->pixel(x, y).red < 100;
    EXPECT_TRUE(title_drawn);
}

TEST(ContactSheets, CropsAndPngFilesFeedTiles) {
    const Frame red = filled(20, 10, 1, 0, 0);
    EXPECT_FALSE(red.crop(20, 0, 5, 5)) << "wholly outside";
    std::optional<Frame> part = red.crop(15, -5, 10, 10);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->width(), 5);
    EXPECT_EQ(part->height(), 5);
    EXPECT_EQ(part->pixel(4, 4), (Pixel{255, 0, 0, 255}));
    const std::string path = "/tmp/vantric-contact-sheet-" + std::to_string(::getpid()) + ".png";
    ASSERT_FALSE(render::write_png(red, path));
    std::optional<Frame> read = Frame::read_png(path, 2);
    std::remove(path.c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width(), 20);
    EXPECT_EQ(read->scale(), 2);
    EXPECT_EQ(read->pixel(19, 9), (Pixel{255, 0, 0, 255}));
    EXPECT_FALSE(Frame::read_png(path));
}

}  // namespace
