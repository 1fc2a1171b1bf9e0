// The layout cycle: marked views of visible windows are laid out at the end of each
// main-queue turn, parents first.

#include <vector>

#include "objc/runtime_control.h"
#include "uikit_test_support.h"

using namespace uikit_test;

namespace {

// Collects the tags of views in the order they are laid out; each test marks views, lets a turn or
// a pass end, and compares this list. Tracing views add their tag before they call the base
// layout. The fixture chains tags 1, 2 and 3 under a visible window, runs one pass to use up the
// marks that building the tree made, then clears the list, so a test sees only what it caused.
std::vector<long> g_trace;

// Views that log their tag when laid out, and run the base layout after.
Class tracing_class() {
    // Registered on the first call and reused by later ones, so the class is made once.
    static Class cls = [] {
        Class c = make_subclass("UIView", "TracingView");
        add_method(c, "layoutSubviews"_sel, +[](id self, SEL sel) {
            g_trace.push_back(send<long>(self, "tag"_sel));
            send_super(objc_getClass(class_getName(object_getClass(self))), self, sel);
        });
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

Ref<> tracing_view(long tag, CGRect frame) {
    Ref<> view = adopt(send<id>(send<id>(tracing_class(), "alloc"_sel), "initWithFrame:"_sel, frame));
    send(view, "setTag:"_sel, tag);
    return view;
}

class LayoutCycle : public ::testing::Test {
protected:
    void SetUp() override {
        window = make_window(CGRectMake(0, 0, 390, 844));
        parent = tracing_view(1, CGRectMake(0, 0, 200, 200));
        child = tracing_view(2, CGRectMake(0, 0, 100, 100));
        grandchild = tracing_view(3, CGRectMake(0, 0, 50, 50));
        add(window, parent);
        add(parent, child);
        add(child, grandchild);
        uikit_control::run_layout_pass();
        g_trace.clear();
    }
    Ref<> window, parent, child, grandchild;
};

TEST_F(LayoutCycle, MarkedViewsAreLaidOutAtTheEndOfATurnParentsFirst) {
    turn([this] {
        // Grandchild is marked before parent, yet 1 comes first: the tree sets the order, not the
        // marks. The unmarked child between them leaves no 2.
        send(grandchild, "setNeedsLayout"_sel);
        send(parent, "setNeedsLayout"_sel);
        EXPECT_TRUE(g_trace.empty()) << "nothing runs before the turn ends";
    });
    EXPECT_EQ(g_trace, (std::vector<long>{1, 3}));
    g_trace.clear();
    dispatch_async(dispatch_get_main_queue(), [this] { send(child, "setNeedsLayout"_sel); });
    dispatch_control::run_due();
    EXPECT_EQ(g_trace, (std::vector<long>{2})) << "queue turns end the same way";
    g_trace.clear();
    turn();
    EXPECT_TRUE(g_trace.empty()) << "a view is laid out once per mark";
}

TEST_F(LayoutCycle, BoundsSizeChangesMarkTheViewNotItsSuperview) {
    turn([this] { send(child, "setFrame:"_sel, CGRectMake(0, 0, 120, 100)); });
    EXPECT_EQ(g_trace, (std::vector<long>{2}));
    g_trace.clear();
    turn([this] { send(child, "setCenter:"_sel, CGPointMake(300, 300)); });
    EXPECT_TRUE(g_trace.empty()) << "a move is no size change";
    // Adding a subview marks both.
    turn([this] { add(child, tracing_view(4, CGRectZero)); });
    EXPECT_EQ(g_trace, (std::vector<long>{2, 4}));
}

TEST_F(LayoutCycle, MarksMadeDuringThePassAreLaidOutBeforeItEnds) {
    static id to_mark = nullptr;
    // Assigned apart from the declaration, since a static is initialised once and the fixture
    // makes a new grandchild for each test.
    to_mark = grandchild.get();
    Class marking = make_subclass("UIView", "MarkingView");
    add_method(marking, "layoutSubviews"_sel, +[](id, SEL) {
        g_trace.push_back(99);
        // The mark goes to another view, whose own layout marks nothing, so the extra round is the
        // last.
        send(to_mark, "setNeedsLayout"_sel);
    });
    objc_registerClassPair(marking);
    Ref<> top = adopt(send<id>(send<id>(marking, "alloc"_sel), "initWithFrame:"_sel, CGRectZero));
    add(window, top);
    turn();
    EXPECT_EQ(g_trace, (std::vector<long>{99, 3})) << "a mark made on a subtree already passed gets another round";
}

TEST_F(LayoutCycle, HiddenWindowsWaitAndLayoutIfNeededRunsAtOnce) {
    send(window, "setHidden:"_sel, YES);
    turn([this] { send(child, "setNeedsLayout"_sel); });
    EXPECT_TRUE(g_trace.empty());
    // The mark outlives the skipped pass, so showing the window is enough to get child laid out.
    EXPECT_TRUE(uikit_control::needs_layout(static_cast<UIView*>(child.get())));
    turn([this] { send(window, "setHidden:"_sel, NO); });
    EXPECT_EQ(g_trace, (std::vector<long>{2}));
    g_trace.clear();

    // With marks above and below child, layoutIfNeeded on child takes 3 at once and leaves the
    // parent's mark to the next pass, which adds 1.
    send(grandchild, "setNeedsLayout"_sel);
    send(parent, "setNeedsLayout"_sel);
    send(child, "layoutIfNeeded"_sel);
    EXPECT_EQ(g_trace, (std::vector<long>{3})) << "only the receiver's subtree";
    uikit_control::run_layout_pass();
    EXPECT_EQ(g_trace, (std::vector<long>{3, 1}));
}

// The pass goes down only where a view is marked; a marked view reaches it from
// wherever it joins a window, also through a superview that keeps setNeedsLayout
// to itself, and a mark deep in one subtree leaves its siblings alone.
TEST_F(LayoutCycle, MarksAreFoundWhereverTheirViewsGo) {
    Ref<> away = make_window(CGRectMake(0, 0, 100, 100));
    // Hidden before the views join it, so moving and inner keep the marks they get from being
    // added.
    send(away, "setHidden:"_sel, YES);
    Ref<> moving = tracing_view(5, CGRectZero);
    Ref<> inner = tracing_view(6, CGRectZero);
    add(away, moving);
    add(moving, inner);
    uikit_control::run_layout_pass();
    EXPECT_TRUE(g_trace.empty()) << "a hidden window waits";

    Class silent = make_subclass("UIView", "SilentLayoutView");
    add_method(silent, "setNeedsLayout"_sel, +[](id, SEL) {});
    objc_registerClassPair(silent);
    Ref<> host = adopt(send<id>(send<id>(silent, "alloc"_sel), "initWithFrame:"_sel, CGRectZero));
    add(child, host);
    Ref<> sibling = tracing_view(7, CGRectZero);
    add(parent, sibling);
    // Uses up the marks made by adding host and sibling, so a 7 in the lists below would be a
    // wrong layout.
    uikit_control::run_layout_pass();
    g_trace.clear();

    // Both views bring their unspent marks along from the hidden window.
    turn([&] { add(host, moving); });
    EXPECT_EQ(g_trace, (std::vector<long>{5, 6}));
    g_trace.clear();
    turn([&] { send(inner, "setNeedsLayout"_sel); });
    EXPECT_EQ(g_trace, (std::vector<long>{6}));
}

TEST(TurnPool, EachTurnDrainsItsAutoreleasePool) {
    // No count is -1, so a body that never ran would fail the check. The colour is autoreleased:
    // alive inside the turn, gone once its pool drains.
    std::int64_t during = -1;
    turn([&] {
        send<id>(cls("UIColor"), "redColor"_sel);
        during = live_instance_count("UIColor");
    });
    EXPECT_EQ(during, 1);
    EXPECT_EQ(live_instance_count("UIColor"), 0);
}

}  // namespace
