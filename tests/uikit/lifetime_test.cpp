// Ownership: a view tree taken off the screen is freed once nothing holds it.

#include "objc/runtime_control.h"
#include "uikit_test_support.h"

using namespace uikit_test;

namespace {

// Counts plain views, labels and buttons; a window is counted under its own class name and so
// stays out. Each test lets references go and then checks these counts, so an object kept alive by
// a cycle or a forgotten reference shows up as a number too high.
std::int64_t live_views() {
    return live_instance_count("UIView") + live_instance_count("UILabel") + live_instance_count("UIButton");
}

TEST(ViewLifetime, ARemovedTreeIsFreedWhenThePoolDrains) {
    Ref<> window = make_window(CGRectMake(0, 0, 390, 844));
    {
        AutoreleasePool pool;
        // A plain pointer that holds no reference: the Refs end with the inner block, and the tree
        // must live on through its window alone.
        id root = nullptr;
        {
            Ref<> floating = make_view(CGRectMake(0, 100, 200, 300));
            Ref<> bar = make_view(CGRectMake(0, 0, 200, 24));
            Ref<> content = make_view(CGRectZero);
            send(content, "setTranslatesAutoresizingMaskIntoConstraints:"_sel, NO);
            add(window, floating);
            add(floating, content);
            add(floating, bar);
            add(bar, send<id>(cls("UIButton"), "buttonWithType:"_sel, 0l));
            add(bar, make_view("UILabel", CGRectZero).get());
            send(floating, "addConstraint:"_sel,
                 send<id>(cls("NSLayoutConstraint"),
                          "constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:"_sel,
                          content.get(), NSLayoutAttributeTop, NSLayoutRelationEqual, floating.get(),
                          NSLayoutAttributeTop, 1.0, 24.0));
            send(floating, "addGestureRecognizer:"_sel, make_object("NSObject").get());
            // No time is advanced before the counts below, so this one-second animation is
            // unfinished when the tree is removed and must not keep it alive.
            send(cls("UIView"), "animateWithDuration:animations:"_sel, 1.0,
                 Block<void()>([&] { send(floating, "setAlpha:"_sel, 0.5); }));
            send<id>(window, "subviews"_sel);
            root = floating.get();
        }
        // Three plain views, one button and one label.
        EXPECT_EQ(live_views(), 5);
        send(root, "removeFromSuperview"_sel);
        EXPECT_EQ(send<id>(root, "superview"_sel), nil) << "still good until the pool drains";
    }
    EXPECT_EQ(live_views(), 0);
    EXPECT_EQ(live_instance_count("CALayer"), 1) << "the window's own";
    EXPECT_EQ(live_instance_count("NSLayoutConstraint"), 0);
    // Runs whatever the animation left queued, now that its view is gone.
    dispatch_control::run_until_idle(10 * NSEC_PER_SEC);
}

TEST(ViewLifetime, AFreedWindowLeavesTheScreen) {
    {
        Ref<> window = make_window(CGRectMake(0, 0, 10, 10));
        send(window, "makeKeyWindow"_sel);
        Ref<> child = make_view(CGRectMake(0, 0, 5, 5));
        add(window, child);
        EXPECT_EQ(uikit_control::visible_windows().size(), 1u);
    }
    // Neither the window list nor the key window holds a reference, so the end of the Ref empties
    // both.
    EXPECT_TRUE(uikit_control::visible_windows().empty());
    EXPECT_EQ(uikit_control::key_window(), nullptr);
    EXPECT_EQ(live_views(), 0);
    EXPECT_EQ(live_instance_count("UIWindow"), 0);
}

TEST(ViewLifetime, ASurvivingSubviewForgetsItsFreedSuperview) {
    Ref<> child = make_view(CGRectZero);
    {
        Ref<> parent = make_view(CGRectZero);
        add(parent, child);
    }
    // The test's own Ref kept child alive, and its link to the parent was cleared rather than left
    // dangling.
    EXPECT_EQ(send<id>(child, "superview"_sel), nil);
    EXPECT_EQ(live_views(), 1);
}

}  // namespace
