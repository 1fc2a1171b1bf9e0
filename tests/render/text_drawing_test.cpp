// Labels and button titles: text inside the frame and nothing of it outside, its
// alignment and weight, and its colour.

#include "render_test_support.h"

using namespace render_test;

namespace {

class TextDrawing : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so labels added by one test are not there in
    // the next. The size is in points. The frames drawn here have two pixels to the point, so a
    // full screen is 400 by 400 pixels.
    void SetUp() override {
        uikit_control::set_screen_size(CGSizeMake(200, 200));
        window = make_window(CGRectMake(0, 0, 200, 200));
    }
    // Sets the font explicitly, so the sizes and weights under test do not rest on a label's
    // default font. The label joins the window here, so a caller that changes it afterwards is
    // changing a view already in the tree that the next draw renders.
    Ref<> label(CGRect frame, const char* text, double size = 17, double weight = 0, long alignment = 0) {
        Ref<> view = make_view("UILabel", frame);
        send(view, "setText:"_sel, ns::string(text));
        send(view, "setFont:"_sel, send<id>(cls("UIFont"), "systemFontOfSize:weight:"_sel, size, weight));
        send(view, "setTextAlignment:"_sel, alignment);
        add(window, view);
        return view;
    }
    Ref<> window;
};

// 24 capital Ws at 17 points cannot fit in 60 points of width, and 40 point text cannot fit in a
// height of 10, so each label overflows in one direction.
TEST_F(TextDrawing, ALabelsTextIsDrawnInsideItsFrameAndNotBeyondIt) {
    label(CGRectMake(20, 20, 60, 30), "WWWWWWWWWWWWWWWWWWWWWWWW");
    label(CGRectMake(20, 100, 160, 10), "Tall", 40);
    const Frame frame = draw();
    EXPECT_GT(inked_pixels(frame, CGRectMake(20, 20, 60, 30)), 200);
    // The rectangle stops at y = 95 so that ink from the second label, which begins at y = 100,
    // cannot be counted against the first.
    EXPECT_EQ(inked_pixels(frame, CGRectMake(80, 0, 120, 95)), 0) << "the long text is cut at the frame";
    EXPECT_EQ(inked_pixels(frame, CGRectMake(0, 0, 20, 95)), 0);
    EXPECT_GT(inked_pixels(frame, CGRectMake(20, 100, 160, 10)), 100);
    EXPECT_EQ(inked_pixels(frame, CGRectMake(0, 55, 200, 45)), 0) << "the tall text is cut above the frame";
    EXPECT_EQ(inked_pixels(frame, CGRectMake(0, 110, 200, 90)), 0) << "and below it";
}

TEST_F(TextDrawing, TextTakesTheLabelsColour) {
    Ref<> view = label(CGRectMake(0, 0, 200, 60), "MMMM", 40, 1.0);
    send(view, "setTextColor:"_sel, color(1, 0, 0));
    const Frame frame = draw();
    int red_pixels = 0, other = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 400; ++x) {
            const Pixel p = frame.pixel(x, y);
            // Glyph edges are antialiased and only partly opaque, so just the pixels that are
            // almost fully covered are judged. One opaque pixel in another colour, such as the
            // default black, makes the count of others non-zero.
            if (p.alpha < 250) continue;
            (p.red > 250 && p.green < 5 && p.blue < 5 ? red_pixels : other)++;
        }
    EXPECT_GT(red_pixels, 1000);
    EXPECT_EQ(other, 0);
}

// The label is 100 points high and the text 20, so a centred line sits around y = 50 and stays
// within 35 to 65. Across, "ab" fills only a small part of the 200 points, which leaves room for a
// blank area in each case.
TEST_F(TextDrawing, AlignmentPlacesTheTextAndTheBlockIsCentredVertically) {
    struct Case {
        const char* name;
        long alignment;
        CGRect inked, blank;
    };
    const Case cases[] = {
        {"left", 0, CGRectMake(0, 0, 60, 100), CGRectMake(100, 0, 100, 100)},
        {"natural reads as left", 4, CGRectMake(0, 0, 60, 100), CGRectMake(100, 0, 100, 100)},
        {"centre", 1, CGRectMake(70, 0, 60, 100), CGRectMake(0, 0, 50, 100)},
        {"right", 2, CGRectMake(140, 0, 60, 100), CGRectMake(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<> view = label(CGRectMake(0, 0, 200, 100), "ab", 20, 0, c.alignment);
        const Frame frame = draw();
        EXPECT_GT(inked_pixels(frame, c.inked), 50);
        EXPECT_EQ(inked_pixels(frame, c.blank), 0);
        EXPECT_EQ(inked_pixels(frame, CGRectMake(0, 0, 200, 35)), 0) << "nothing high up";
        EXPECT_EQ(inked_pixels(frame, CGRectMake(0, 65, 200, 35)), 0) << "nothing low down";
        // The window would keep the label after the Ref goes, and its text would then put ink into
        // the blank area of the next case.
        send(view, "removeFromSuperview"_sel);
    }
}

TEST_F(TextDrawing, AWeightNearOneIsBold) {
    Ref<> regular = label(CGRectMake(0, 0, 200, 40), "Vantric", 24, 0);
    const int regular_ink = inked_pixels(draw(), CGRectMake(0, 0, 200, 40), 128);
    send(regular, "setFont:"_sel, send<id>(cls("UIFont"), "systemFontOfSize:weight:"_sel, 24.0, 1.0));
    const int bold_ink = inked_pixels(draw(), CGRectMake(0, 0, 200, 40), 128);
    // Multiplying first matters in integers, since 5 / 4 alone is 1. With 400 inked pixels for the
    // regular weight, bold needs more than 500. Two blank drawings fail as well, because 0 is not
    // greater than 0.
    EXPECT_GT(bold_ink, regular_ink * 5 / 4);
}

TEST_F(TextDrawing, NothingIsDrawnForNilOrEmptyTextOrAFontOfSizeZero) {
    Ref<> a = label(CGRectMake(0, 0, 200, 40), "Visible", 0);
    Ref<> b = label(CGRectMake(0, 50, 200, 40), "");
    Ref<> c = label(CGRectMake(0, 100, 200, 40), "x");
    // The label had text before, so this checks that nil clears it and not merely that a new label
    // is blank.
    send(c, "setText:"_sel, nil);
    EXPECT_EQ(inked_pixels(draw(), CGRectMake(0, 0, 200, 200)), 0);
}

TEST_F(TextDrawing, AButtonShowsItsTitleCentred) {
    Ref<> button(send<id>(cls("UIButton"), "buttonWithType:"_sel, 0L));
    send(button, "setFrame:"_sel, CGRectMake(0, 0, 200, 40));
    set_background(button, color(0, 0, 0));
    send(button, "setTitle:forState:"_sel, ns::string("Open"), 0ul);
    add(window, button);
    const Frame frame = draw();
    // Counts light pixels, because the black background fills the button and only the title stands
    // out from it. The rectangle is in points and is doubled to pixels: x from 70 to 130 becomes
    // columns 140 to 259.
    auto white_pixels = [&](CGRect r) {
        int n = 0;
        for (int y = int(r.origin.y * 2); y < int((r.origin.y + r.size.height) * 2); ++y)
            for (int x = int(r.origin.x * 2); x < int((r.origin.x + r.size.width) * 2); ++x)
                if (frame.pixel(x, y).red > 128) ++n;
        return n;
    };
    EXPECT_GT(white_pixels(CGRectMake(70, 0, 60, 40)), 50);
    EXPECT_EQ(white_pixels(CGRectMake(0, 0, 50, 40)), 0);
    EXPECT_EQ(white_pixels(CGRectMake(150, 0, 50, 40)), 0);
}

}  // namespace
