// The work the renderer saves leaves every pixel as drawing it all would: views that
// an opaque sibling above them hides entirely are left out, and so is a background
// that an opaque subview hides, but nothing that shows, even by a fraction of a
// pixel; an app face kept as an image from its second frame on is the face a fresh
// trace gives, and a face that changes is traced anew.

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "app_face.h"
#include "face_cache.h"
#include "host_painter.h"
#include "render_test_support.h"
#include "springboard/device.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "text_painter.h"
#include "view_painter.h"

using namespace render_test;

namespace {

// Draws the same views by two routes and compares the frames pixel by pixel: hidden views left out
// against everything drawn, and faces from the cache against faces traced. SavedWork boots three
// apps and paints the visible windows through a HostPainter owned by the case, so the faces it
// keeps last from one paint to the next; FaceCacheSteps drives the cache without views. Each frame
// must open with begin_frame, since faces are let go by frames. The cases also check how much was
// left out or kept, because equal pixels alone would pass if no work were saved.
const std::string notes = "com.example.notes";
const std::string tall = "com.example.tall";
const std::string single = "com.example.single";  // one app layer
// Pixels per point for paint: its frames are 780 by 1688 pixels, and a quarter of a point is half
// a pixel.
constexpr double scale = 2;

// Pixels that differ between two frames of one size, and the largest difference of
// a channel among them.
struct Difference {
    int pixels = 0;
    int largest = 0;
};
// The loops run over the size of the first frame, so the second must be at least as large.
Difference difference(const Frame& a, const Frame& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            // The channels are widened to int before the subtraction, so a darker second pixel
            // gives a negative number, not one wrapped round.
            const int most = std::max({std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue),
                                       std::abs(p.alpha - q.alpha)});
            if (most) ++d.pixels, d.largest = std::max(d.largest, most);
        }
    return d;
}

// The members are public because the occlusion cases' builders call hosted through a SavedWork
// reference from within a derived test class, where protected access would be refused.
class SavedWork : public ::testing::Test {
public:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("render_saved_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        springboard::DeviceConfig config;
        for (const std::string& bundle : {notes, tall, single}) {
            springboard::AppConfig app;
            app.bundle_identifier = bundle;
            app.display_name = bundle == notes ? "Notes" : bundle == tall ? "Tall" : "Single";
            app.running_at_boot = true;
            // Three app layers put three faces of one size on top of each other, which gives the
            // occlusion cases something to leave out.
            app.layers = {springboard::LayerKind::app, springboard::LayerKind::app, springboard::LayerKind::app};
            // Too high to be held as an image, so this face has to be traced in each frame.
            if (bundle == tall) app.scene_frame = CGRectMake(0, 0, 390, 1e100);
            if (bundle == single) app.layers = {springboard::LayerKind::app};
            config.apps.push_back(app);
        }
        config.root = root.string();
        std::string error;
        ASSERT_TRUE(springboard::boot(config, &error)) << error;
        dispatch_control::run_due();
        // Above the home screen, a window holding the cases' views.
        window = make_window(CGRectMake(0, 0, 390, 844), 100);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // The scene's layers in host views, made as the home screen makes them, in a
    // container scaled by half as the window layout leaves it.
    Ref<> hosted(const std::string& bundle, CGRect frame) {
        id scene = scene_of(bundle);
        Ref<> container = adopt(send<id>(send<id>(cls("_UISceneLayerHostContainerView"), "alloc"_sel),
                                         "initWithScene:debugDescription:"_sel, scene, ns::string("test").get()));
        // The transform comes before the frame so that the frame gives the size after scaling: 195
        // by 422 on screen means bounds of 390 by 844, which the host views below fill exactly.
        send(container, "setTransform:"_sel, CGAffineTransformMakeScale(0.5, 0.5));
        send(container, "setFrame:"_sel, frame);
        id layers = send<id>(send<id>(scene, "layerManager"_sel), "layers"_sel);
        // Later layers are added above earlier ones, so the last layer's face is the one on top.
        for (unsigned long i = 0; i < send<unsigned long>(layers, "count"_sel); ++i) {
            id host = send<id>(container, "_createHostViewForLayer:"_sel, send<id>(layers, "objectAtIndex:"_sel, i));
            send(host, "setFrame:"_sel, CGRectMake(0, 0, 390, 844));
            add(container, host);
        }
        return container;
    }
    static id scene_of(const std::string& bundle) {
        id manager = send<id>(cls("FBSceneManager"), "sharedInstance"_sel);
        id table = ivar(ivar(manager, "_workspace"), "_allScenesByID");
        return send<id>(table, "objectForKey:"_sel, ns::string(springboard::default_scene_identifier(bundle)).get());
    }
    static id ivar(id object, const char* name) {
        Ivar found = object ? class_getInstanceVariable(object_getClass(object), name) : nullptr;
        return found ? object_getIvar(object, found) : nil;
    }

    // One frame of the visible windows by `painter`'s kind, with `hosts` kept
    // between frames.
    Frame paint(render::HostPainter& hosts, render::ViewPainter::Hidden hidden,
                render::ViewPainter::LeftOut* left_out = nullptr) {
        std::optional<Frame> frame = Frame::make(int(390 * scale), int(844 * scale), scale);
        cairo_t* cr = cairo_create(frame->surface());
        // From here the painters work in points; cairo turns them into pixels.
        cairo_scale(cr, scale, scale);
        // Called once for each painted frame, before any painting: the cache behind the host
        // painter tells by it which faces are still in use.
        hosts.begin_frame();
        render::ViewPainter painter(text, hosts, dispatch_control::now(), hidden);
        // One painter takes all the visible windows, so its count of what was left out is for the
        // whole frame, the home screen included.
        for (UIWindow* w : uikit_control::visible_windows()) painter.paint(cr, w);
        cairo_destroy(cr);
        // Cairo may hold back drawing; the flush makes the surface's memory current before pixels
        // are read from it directly.
        cairo_surface_flush(frame->surface());
        if (left_out) *left_out = painter.left_out();
        return std::move(*frame);
    }

    std::filesystem::path root;
    Ref<> window;
    render::TextPainter text;
};

// Adds the view above its earlier siblings, so the order of calls in a case decides what covers
// what. The parent keeps the view, so the result can be dropped.
Ref<> filled(id parent, CGRect frame, double r, double g, double b, double a = 1, double radius = 0) {
    Ref<> view = make_view(frame);
    set_background(view, color(r, g, b, a));
    set_radius(view, radius);
    add(parent, view);
    return view;
}

TEST_F(SavedWork, WhatOcclusionLeavesOutChangesNoPixel) {
    struct Case {
        const char* name;
        void (*build)(SavedWork&, id area);
        std::size_t views, backgrounds;  // left out
    };
    const Case cases[] = {
        {"three stacked app layers show the top one; the grey beneath them is covered too",
         [](SavedWork& t, id area) {
             set_background(area, color(1.0 / 3, 1.0 / 3, 1.0 / 3));
             send(area, "setClipsToBounds:"_sel, YES);
             // The hosted layers fill the area exactly, on whole pixels: the top face hides the
             // two layers below it and the area's grey, hence 2 views and 1 background.
             add(area, t.hosted(notes, CGRectMake(0, 0, 195, 422)));
         },
         2, 1},
        {"layers half a pixel off the area's edge: the grey shows at the edge and is drawn",
         [](SavedWork& t, id area) {
             set_background(area, color(1.0 / 3, 1.0 / 3, 1.0 / 3));
             // A quarter of a point is half a pixel at scale 2. The top face covers the pixels
             // along its edge just partly, so what lies beneath still counts in them and nothing
             // may be left out.
             add(area, t.hosted(notes, CGRectMake(0.25, 0.25, 195, 422)));
         },
         0, 0},
        {"a rounded opaque view hides what lies within its corners' arcs, not what reaches them",
         [](SavedWork&, id area) {
             filled(area, CGRectMake(10, 10, 80, 80), 0, 0, 1);
             // The corner arc has its centre at (20, 20) and radius 20. This view's corner (2, 2)
             // is about 25.5 from that centre, outside the arc, so it shows; the blue view's
             // corner (10, 10) is about 14.1 away and hidden.
             filled(area, CGRectMake(2, 2, 96, 96), 0, 1, 0);
             filled(area, CGRectMake(0, 0, 100, 100), 1, 0, 0, 1, 20);
         },
         1, 0},
        {"a translucent view hides nothing",
         [](SavedWork&, id area) {
             filled(area, CGRectMake(10, 10, 50, 50), 0, 0, 1);
             // At 0.99 about a hundredth of the blue comes through, some 2 or 3 steps of an 8-bit
             // channel, so leaving it out would change pixels.
             filled(area, CGRectMake(0, 0, 100, 100), 1, 0, 0, 0.99);
         },
         0, 0},
        {"a subview reaching out of a covered view keeps it drawn, unless the view clips",
         [](SavedWork&, id area) {
             Ref<> reaching = filled(area, CGRectMake(10, 10, 50, 50), 0, 0, 1);
             // Spans x 50 to 130 in the area, past the red cover that ends at 100, so its parent
             // cannot be skipped although the parent's own square is covered.
             filled(reaching, CGRectMake(40, 40, 80, 10), 0, 1, 0);
             Ref<> clipping = filled(area, CGRectMake(10, 10, 50, 50), 0, 1, 1);
             send(clipping, "setClipsToBounds:"_sel, YES);
             // The same reach, but cut at x = 60 by the clipping parent. Parent and subview are
             // skipped together and count as one view.
             filled(clipping, CGRectMake(40, 40, 80, 10), 1, 1, 0);
             filled(area, CGRectMake(0, 0, 100, 100), 1, 0, 0);
         },
         1, 0},
        {"an app's face reaches beyond its host view's bounds, and keeps the host drawn",
         [](SavedWork& t, id area) {
             Ref<> layers = t.hosted(notes, CGRectMake(0, 0, 20, 20));
             // The bounds shrink to 10 by 10 but the faces keep the scene's size, 195 by 422 on
             // screen after the container's scale, far beyond the red cover of 100 by 100.
             for (UIView* host : uikit_control::view_info(as_view(layers.get())).subviews)
                 send(host, "setFrame:"_sel, CGRectMake(0, 0, 10, 10));
             add(area, layers);
             filled(area, CGRectMake(0, 0, 100, 100), 1, 0, 0);
         },
         2, 0},  // the lower layers, under the top one's face
        {"turned by a quarter the cover still holds; turned otherwise it hides nothing",
         [](SavedWork&, id area) {
             Ref<> quarter = make_view(CGRectMake(0, 0, 200, 200));
             // A quarter turn maps upright rectangles to upright rectangles, so covering can still
             // be decided by their edges. At 0.3 radians, below, they are slanted, and the blue
             // square there is drawn though the red one covers it.
             send(quarter, "setTransform:"_sel, CGAffineTransformMakeRotation(M_PI / 2));
             add(area, quarter);
             filled(quarter, CGRectMake(10, 10, 40, 40), 0, 0, 1);
             filled(quarter, CGRectMake(0, 0, 100, 100), 1, 0, 0);
             Ref<> skewed = make_view(CGRectMake(0, 200, 200, 200));
             send(skewed, "setTransform:"_sel, CGAffineTransformMakeRotation(0.3));
             add(area, skewed);
             filled(skewed, CGRectMake(10, 10, 40, 40), 0, 0, 1);
             filled(skewed, CGRectMake(0, 0, 100, 100), 1, 0, 0);
         },
         1, 0},
        {"an enormous opaque view hides what lies under it on screen",
         [](SavedWork&, id area) {
             filled(area, CGRectMake(10, 10, 40, 40), 0, 0, 1);
             // The far edges lie at 1e300, still finite in a double but far outside cairo's
             // fixed-point coordinates, so the cover counts by its part on the screen.
             filled(area, CGRectMake(-1e300, -1e300, 2e300, 2e300), 1, 0, 0);
         },
         1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At scale 2 the left edge falls on pixel 61, a whole one, so a case has cut pixels only
        // where it adds an offset of its own.
        Ref<> area = make_view(CGRectMake(30.5, 100, 195, 422));
        add(window, area);
        c.build(*this, area);
        // Two host painters, so that the reference cannot be drawn from a face the saving run has
        // kept.
        render::HostPainter hosts(text), reference_hosts(text);
        render::ViewPainter::LeftOut left_out;
        const Frame saved = paint(hosts, render::ViewPainter::Hidden::left_out, &left_out);
        const Frame full = paint(reference_hosts, render::ViewPainter::Hidden::drawn);
        const Difference d = difference(saved, full);
        EXPECT_EQ(d.pixels, 0) << "up to " << d.largest;
        EXPECT_EQ(left_out.views, c.views);
        EXPECT_EQ(left_out.backgrounds, c.backgrounds);
        // The next case must start from the bare window, or this one's views would add to its
        // pixels and counts.
        send(area, "removeFromSuperview"_sel);
    }
}

// Exactly so where the face's edges fall on whole pixels; where an edge cuts a
// pixel, the image blends it once where the trace blends each shape, and the two
// roundings to 8 bits may differ by one step. The first showing is drawn from the
// image too, so that a screen looks the same in every frame.
TEST_F(SavedWork, AFaceKeptAsAnImageIsTheFaceTracedAfresh) {
    struct Case {
        const char* name;
        CGAffineTransform turn;  // of the window's content area
        CGPoint origin;          // of the content area, in points
        int largest_step;
        std::size_t kept;
    };
    // Origins are those of the unturned frame. The quarter turn is about the centre (-2.5, 511),
    // so the area ends up at x -213.5 to 208.5 and y 413.5 to 608.5: pixels -427 to 417 and 827 to
    // 1217, all whole. An origin of 30.3 is pixel 60.6, which cuts pixels and so allows one step.
    // The last case keeps no image, so both sides are traced and must match.
    const Case cases[] = {
        {"on whole pixels", CGAffineTransformIdentity, {30, 100}, 0, 1},
        {"between pixels", CGAffineTransformIdentity, {30.3, 100.15}, 1, 1},
        {"turned a quarter", CGAffineTransformMakeRotation(M_PI / 2), {-100, 300}, 0, 1},
        {"mirrored, between pixels", CGAffineTransformMakeScale(-1, 1), {100.7, 50}, 1, 1},
        {"turned by 30 degrees: traced", CGAffineTransformMakeRotation(M_PI / 6), {80, 120}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<> area = make_view(CGRectMake(c.origin.x, c.origin.y, 195, 422));
        // Set after the frame, unlike in hosted, so the view turns in place about its centre and
        // keeps its size of 195 by 422.
        send(area, "setTransform:"_sel, c.turn);
        add(window, area);
        add(area, hosted(single, CGRectMake(0, 0, 195, 422)));
        // A budget of 0 leaves no room for an image, so the second painter traces each face; its
        // kept count is checked below.
        render::HostPainter hosts(text), tracing(text, 0);
        const Frame first = paint(hosts, render::ViewPainter::Hidden::left_out);
        // The second paint can take the face from the image kept by the first, and only a painter
        // kept between the two makes that possible.
        const Frame later = paint(hosts, render::ViewPainter::Hidden::left_out);
        EXPECT_EQ(hosts.faces().kept(), c.kept);
        EXPECT_EQ(difference(first, later).pixels, 0) << "the same picture in every frame";
        const Frame traced = paint(tracing, render::ViewPainter::Hidden::left_out);
        EXPECT_EQ(tracing.faces().kept(), 0u);
        const Difference d = difference(traced, later);
        // The limit is per channel: 0 asks for identical frames, 1 allows the rounding of a
        // blended edge.
        EXPECT_LE(d.largest, c.largest_step) << d.pixels << " pixels differ";
        if (c.largest_step == 0) {
            EXPECT_EQ(d.pixels, 0);
        }
        send(area, "removeFromSuperview"_sel);
    }
}

TEST_F(SavedWork, AFaceThatChangesIsTracedAnewAndAFaceGoneIsLetGo) {
    Ref<> area = make_view(CGRectMake(30, 100, 195, 422));
    add(window, area);
    add(area, hosted(notes, CGRectMake(0, 0, 195, 422)));
    // Beside the first area, at x 230 to 380 against 30 to 225, so neither hides the other. The
    // clip holds the enormous face to this strip.
    Ref<> huge = make_view(CGRectMake(230, 100, 150, 400));
    send(huge, "setClipsToBounds:"_sel, YES);
    add(window, huge);
    add(huge, hosted(tall, CGRectMake(0, 0, 150, 400)));
    render::HostPainter hosts(text), tracing(text, 0);
    paint(hosts, render::ViewPainter::Hidden::left_out);
    EXPECT_EQ(hosts.faces().kept(), 1u) << "a face 1e100 points high is traced, never kept";

    // Changes the size the face is drawn at without touching the host views, so the image kept by
    // the paint above no longer fits.
    ASSERT_TRUE(springboard::set_scene_frame(springboard::default_scene_identifier(notes), CGRectMake(0, 0, 300, 500)));
    // The first round must trace the face at its new size; the second can use the new image, and
    // by then a frame has passed in which the old one was not used.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const Difference d = difference(paint(hosts, render::ViewPainter::Hidden::left_out),
                                        paint(tracing, render::ViewPainter::Hidden::left_out));
        EXPECT_EQ(d.pixels, 0) << "up to " << d.largest;
    }
    EXPECT_EQ(hosts.faces().kept(), 1u) << "the face at its old size is let go";

    send(area, "setHidden:"_sel, YES);
    // Two paints are needed: the face was used in the frame before the area was hidden, so it is
    // let go only after a whole frame without it.
    paint(hosts, render::ViewPainter::Hidden::left_out);
    paint(hosts, render::ViewPainter::Hidden::left_out);
    EXPECT_EQ(hosts.faces().kept(), 0u) << "nothing is kept of a face no longer shown";
}

// The cache on its own: each frame one face, drawn through the cache and traced
// afresh on whole pixels, where the two must agree exactly. A key that missed what
// the face depends on would show the face kept from the step before.
class FaceCacheSteps : public ::testing::Test {
public:
    struct Step {
        const char* name;
        render::AppLook look;
        CGSize size;
        double scale;
    };

    // Through `cache`, or traced when there is none.
    Frame draw(const Step& step, render::FaceCache* cache) {
        // The frame has 400 by 900 pixels whatever the scale. A face of 180 by 400 at scale 2
        // takes pixels 20 to 380 across and 40 to 840 down; a wider one is compared up to the
        // frame's edge.
        std::optional<Frame> frame = Frame::make(400, 900, step.scale);
        cairo_t* cr = cairo_create(frame->surface());
        cairo_scale(cr, step.scale, step.scale);
        if (cache)
            cache->draw(cr, text, step.look, CGPointMake(10, 20), step.size);
        else
            render::draw_app_face(cr, text, step.look, CGPointMake(10, 20), step.size);
        cairo_destroy(cr);
        cairo_surface_flush(frame->surface());
        return std::move(*frame);
    }

    render::TextPainter text;
    // Shared by the steps of one case, which is what lets a face from an earlier step be found
    // again; GoogleTest builds a new fixture, and so an empty cache, for each case.
    render::FaceCache faces;
};

TEST_F(FaceCacheSteps, AFaceIsDrawnAnewWhenItsNameColourSizeOrScaleChanges) {
    const uikit_control::Rgba blue{0.1, 0.3, 0.9, 1}, pale{0.9, 0.9, 0.6, 1};
    // Order matters: until the last step, each differs from the one before in at most one respect,
    // so a failure names the part of the key at fault. With the scale missing from the key, for
    // example, the seventh step would find an image of 600 by 360 pixels for a face that now takes
    // 300 by 180.
    const Step steps[] = {
        {"first showing", {"Notes", blue}, {180, 400}, 2},
        {"unchanged: the kept image", {"Notes", blue}, {180, 400}, 2},
        {"renamed", {"Notebook", blue}, {180, 400}, 2},
        {"another colour", {"Notebook", pale}, {180, 400}, 2},
        {"resized", {"Notebook", pale}, {180, 300}, 2},
        {"landscape", {"Notebook", pale}, {300, 180}, 2},
        {"another scale", {"Notebook", pale}, {300, 180}, 1},
        {"back to the first look", {"Notes", blue}, {180, 400}, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        faces.begin_frame();
        const Frame cached = draw(step, &faces);
        const Difference d = difference(cached, draw(step, nullptr));
        EXPECT_EQ(d.pixels, 0) << "up to " << d.largest;
        // Opening a frame drops the faces that the frame just ended did not use, so the previous
        // step's face may still be there beside the new one.
        EXPECT_LE(faces.kept(), 2u) << "this frame's face and the one before";
    }
    faces.begin_frame();
    // The first call ends the last step's frame, in which its face was used; this one ends a frame
    // that drew nothing, and the face goes.
    faces.begin_frame();
    EXPECT_EQ(faces.kept(), 0u);
}

TEST_F(FaceCacheSteps, FacesBeyondTheBudgetAreTracedNotKept) {
    const uikit_control::Rgba green{0.2, 0.7, 0.3, 1};
    const Step one{"one", {"One", green}, {180, 400}, 1}, two{"two", {"Two", green}, {180, 400}, 1};
    // A face takes 180 by 400, or 72000, pixels at scale 1. The budget of 108000 holds one, while
    // two would need 144000.
    render::FaceCache small(1.5 * 180 * 400);  // room for one face's pixels
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        small.begin_frame();
        // Both faces are drawn in each frame, so the one without room competes again in the second
        // round; it must still look right, and the number kept must stay at one.
        for (const Step* step : {&one, &two}) {
            const Frame cached = draw(*step, &small);
            EXPECT_EQ(difference(cached, draw(*step, nullptr)).pixels, 0) << step->name;
        }
        EXPECT_EQ(small.kept(), 1u);
    }
}

}  // namespace
