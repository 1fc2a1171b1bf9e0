// The view tree: drawing order, moves between superviews and windows, and the hooks
// subclasses override.

#include <string>
#include <vector>

#include "uikit_test_support.h"

using namespace uikit_test;

namespace {

// Lists the subviews' tags from back to front, which lets a test compare the drawing order as
// plain numbers.
std::vector<long> tags_of(id view) {
    std::vector<long> tags;
    id subviews = send<id>(view, "subviews"_sel);
    for (NSUInteger i = 0; i < send<NSUInteger>(subviews, "count"_sel); ++i)
        tags.push_back(send<long>(send<id>(subviews, "objectAtIndex:"_sel, i), "tag"_sel));
    return tags;
}

// Makes an empty view known by its tag. Views that are not given one keep tag 0.
Ref<> tagged(long tag) {
    Ref<> view = make_view(CGRectZero);
    send(view, "setTag:"_sel, tag);
    return view;
}

TEST(Hierarchy, DrawingOrderOperations) {
    Ref<> parent = make_view(CGRectZero);
    Ref<> a = tagged(1), b = tagged(2), c = tagged(3);
    add(parent, a);
    add(parent, b);
    add(parent, c);
    EXPECT_EQ(tags_of(parent), (std::vector<long>{1, 2, 3}));
    // Adding a view that is already there moves it and does not duplicate it: the list still has
    // three entries.
    add(parent, a);
    EXPECT_EQ(tags_of(parent), (std::vector<long>{2, 3, 1})) << "adding again moves it to the front";
    send(parent, "sendSubviewToBack:"_sel, a.get());
    EXPECT_EQ(tags_of(parent), (std::vector<long>{1, 2, 3}));
    send(parent, "bringSubviewToFront:"_sel, b.get());
    EXPECT_EQ(tags_of(parent), (std::vector<long>{1, 3, 2}));
    // c is already a subview, so this too is a move, from the middle to the back. The index is a
    // long to match NSInteger.
    send(parent, "insertSubview:atIndex:"_sel, c.get(), 0l);
    EXPECT_EQ(tags_of(parent), (std::vector<long>{3, 1, 2}));
    Ref<> d = tagged(4);
    send(parent, "insertSubview:atIndex:"_sel, d.get(), 99l);
    EXPECT_EQ(tags_of(parent), (std::vector<long>{3, 1, 2, 4})) << "an index past the end appends";
    // d leaves the end and lands right after c, which is at index 0, so it takes index 1.
    send(parent, "insertSubview:aboveSubview:"_sel, d.get(), c.get());
    EXPECT_EQ(tags_of(parent), (std::vector<long>{3, 4, 1, 2}));
    // c is taken out first, leaving 4, 1, 2, and then goes in where b is now, at index 2. Using
    // b's index from before the removal, 3, would put c after b.
    send(parent, "insertSubview:belowSubview:"_sel, c.get(), b.get());
    EXPECT_EQ(tags_of(parent), (std::vector<long>{4, 1, 3, 2}));
    // Walking a copy while removing.
    id snapshot = send<id>(parent, "subviews"_sel);
    // The array must not shrink as views leave. If it followed the live list, removing index 0
    // would move the next view into its place and the loop would skip it.
    for (NSUInteger i = 0; i < send<NSUInteger>(snapshot, "count"_sel); ++i)
        send(send<id>(snapshot, "objectAtIndex:"_sel, i), "removeFromSuperview"_sel);
    EXPECT_TRUE(tags_of(parent).empty());
    EXPECT_EQ(send<id>(a, "superview"_sel), nil);
}

TEST(Hierarchy, MovingTakesTheViewFromItsPreviousSuperviewAndFindsItsWindow) {
    Ref<> window = make_view("UIWindow", CGRectZero);
    Ref<> inside = make_view(CGRectZero);
    Ref<> outside = make_view(CGRectZero);
    Ref<> leaf = make_view(CGRectZero);
    add(window, inside);
    add(outside, leaf);
    EXPECT_EQ(send<id>(leaf, "window"_sel), nil);
    // No removal comes first: adding to a new superview takes the leaf out of the old one, and its
    // window changes from none to this one.
    add(inside, leaf);
    EXPECT_EQ(tags_of(outside).size(), 0u);
    EXPECT_EQ(send<id>(leaf, "superview"_sel), inside.get());
    EXPECT_EQ(send<id>(leaf, "window"_sel), window.get());
    // A window counts as its own window, while the detached views above had none.
    EXPECT_EQ(send<id>(window, "window"_sel), window.get());
    EXPECT_TRUE(send<BOOL>(leaf, "isDescendantOfView:"_sel, window.get()));
    // A view counts as its own descendant, so code that needs a strict ancestor has to compare the
    // two separately.
    EXPECT_TRUE(send<BOOL>(leaf, "isDescendantOfView:"_sel, leaf.get()));
    EXPECT_FALSE(send<BOOL>(window, "isDescendantOfView:"_sel, leaf.get()));
    EXPECT_FALSE(send<BOOL>(leaf, "isDescendantOfView:"_sel, nil));
    send(leaf, "setTag:"_sel, 7l);
    // The leaf is two levels below the window, so the search goes through the whole subtree and
    // not just the direct subviews.
    EXPECT_EQ(send<id>(window, "viewWithTag:"_sel, 7l), leaf.get());
}

// Global because the hook methods are capture-free lambdas. It gathers entries until cleared, so
// the test empties it between steps.
std::vector<std::string> g_hooks;

TEST(Hierarchy, HooksComeInThePlatformsOrder) {
    // This local name hides the cls helper that looks up a class by name, so inside this test cls
    // is the new class.
    Class cls = make_subclass("UIView", "HookedView");
    add_method(cls, "willMoveToSuperview:"_sel, +[](id self, SEL, id superview) {
        g_hooks.push_back(std::to_string(send<long>(self, "tag"_sel)) + (superview ? " willMoveToSuperview" : " willMoveToSuperview nil"));
    });
    add_method(cls, "willMoveToWindow:"_sel, +[](id self, SEL, id window) {
        g_hooks.push_back(std::to_string(send<long>(self, "tag"_sel)) + (window ? " willMoveToWindow" : " willMoveToWindow nil"));
    });
    add_method(cls, "didMoveToWindow"_sel, +[](id self, SEL) {
        g_hooks.push_back(std::to_string(send<long>(self, "tag"_sel)) + " didMoveToWindow");
    });
    add_method(cls, "didMoveToSuperview"_sel, +[](id self, SEL) {
        g_hooks.push_back(std::to_string(send<long>(self, "tag"_sel)) + " didMoveToSuperview");
    });
    objc_registerClassPair(cls);
    // Usable only after the class is registered. adopt takes over the reference that alloc and
    // initWithFrame return, so the view is not retained twice.
    auto hooked = [cls](long tag) {
        Ref<> v = adopt(send<id>(send<id>(cls, "alloc"_sel), "initWithFrame:"_sel, CGRectZero));
        send(v, "setTag:"_sel, tag);
        return v;
    };
    Ref<> window = make_view("UIWindow", CGRectZero);
    Ref<> top = hooked(1), child = hooked(2);
    // The child joins a view that is in no window, so its window stays nil and the window hooks
    // stay silent.
    add(top, child);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"2 willMoveToSuperview", "2 didMoveToSuperview"}))
        << "no window on either side";
    g_hooks.clear();
    // The window hooks run down the tree, parent before child, first all the will calls and then
    // all the did calls. Only the top view changes superview, and its didMoveToSuperview comes
    // last, when the whole subtree already has its window.
    add(window, top);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"1 willMoveToSuperview", "1 willMoveToWindow", "2 willMoveToWindow",
                                                 "1 didMoveToWindow", "2 didMoveToWindow", "1 didMoveToSuperview"}));
    g_hooks.clear();
    // Leaving gives the same order with nil arguments. The child hears of the lost window though
    // its own superview stays the same.
    send(top, "removeFromSuperview"_sel);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"1 willMoveToSuperview nil", "1 willMoveToWindow nil",
                                                 "2 willMoveToWindow nil", "1 didMoveToWindow", "2 didMoveToWindow",
                                                 "1 didMoveToSuperview"}));
}

TEST(HierarchyDeathTest, AViewCannotContainItself) {
    Ref<> parent = make_view(CGRectZero);
    Ref<> child = make_view(CGRectZero);
    add(parent, child);
    // The statement runs in a child process that is expected to die, so the tree in this process
    // is unchanged for the next check. The pattern is a regular expression, hence the escaped
    // bracket.
    EXPECT_DEATH(add(child, parent), "addSubview:\\] would make a view its own ancestor");
    // The shortest cycle, a view added to itself, must be refused as well as the one through a
    // child.
    EXPECT_DEATH(add(parent, parent), "would make a view its own ancestor");
}

}  // namespace
