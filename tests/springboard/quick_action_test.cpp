// The icons' quick-action menu, driven by a finger: a long press on an icon opens it
// with the icon's items (asked as a message, so a replacement's items show), a tap
// on a row chooses the item through SBIconView's class method, a tap elsewhere
// closes the menu.

#include "UIKit/uikit_touch_control.h"
#include "springboard_test_support.h"
#include "substrate/substrate.h"

using namespace springboard_test;

namespace {

// The clock is not advanced between the two calls, so the tap itself adds no hold time and stays
// well short of the 500 ms after which an icon opens its menu.
void tap(CGPoint point) {
    uikit_control::touch_down(point);
    uikit_control::touch_up();
}

class QuickActions : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<springboard::AppConfig> apps = three_apps();
        // Index 1 is the notes app in three_apps(). Mail and maps get no titles here, and mail's
        // menu then shows a single "New Item" row, which the replacement case below relies on.
        apps[1].shortcut_titles = std::vector<std::string>{"Compose", "Search"};
        boot_and_launch(device_config({14, 8, 0}, 0, root, apps));
    }
    // Holds the finger on the app's icon until the press is recognised, then lifts.
    void long_press(const std::string& bundle) {
        // The rect is dereferenced without a check, so the bundle must belong to an app that has
        // an icon on the home screen.
        uikit_control::touch_down(center_of(*springboard::icon_rect(bundle)));
        // 500 ms is exactly the recognition time: the first case finds the menu still closed at
        // 499 ms and open one millisecond later.
        dispatch_control::advance(500 * ms);
        uikit_control::touch_up();
    }
    // Built before SetUp() runs, so the boot can use its path, and destroyed after the case body,
    // which removes the directory.
    DeviceRoot root;
};

TEST_F(QuickActions, ALongPressOpensTheMenuOfTheIconsItems) {
    uikit_control::touch_down(center_of(*springboard::icon_rect("com.example.notes")));
    dispatch_control::advance(499 * ms);
    EXPECT_FALSE(springboard::quick_action_menu_visible());
    dispatch_control::advance(1 * ms);
    EXPECT_TRUE(springboard::quick_action_menu_visible()) << "while the finger is still down";
    // Lifting the finger from the press that opened the menu must not count as a tap elsewhere, or
    // the menu would close as soon as it was opened.
    uikit_control::touch_up();
    EXPECT_TRUE(springboard::quick_action_menu_visible());
    EXPECT_EQ(springboard::quick_action_menu_bundle_identifier(), "com.example.notes");

    std::vector<springboard::MenuRow> rows = springboard::quick_action_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "Compose");
    EXPECT_EQ(rows[1].title, "Search");
    EXPECT_LT(rows[0].screen_rect.origin.y, rows[1].screen_rect.origin.y) << "top to bottom";
    // The booted device's screen in points. A row reaching past it could not be touched at its
    // centre.
    const CGRect screen = CGRectMake(0, 0, 390, 844);
    for (const springboard::MenuRow& row : rows) EXPECT_TRUE(CGRectContainsRect(screen, row.screen_rect));

    // The second row is tapped rather than the first, so a choice that ignored the touch position
    // and took the first item would fail.
    tap(center_of(rows[1].screen_rect));
    EXPECT_FALSE(springboard::quick_action_menu_visible());
    ASSERT_EQ(springboard::performed_shortcuts().size(), 1u);
    EXPECT_EQ(springboard::performed_shortcuts()[0].title, "Search");
    EXPECT_EQ(springboard::performed_shortcuts()[0].bundle_identifier, "com.example.notes");
    // The test configures titles only, so the expected type is taken from the row itself: the item
    // performed must be the one displayed.
    EXPECT_EQ(springboard::performed_shortcuts()[0].type, rows[1].type);
}

TEST_F(QuickActions, AShortPressOpensNothingAndATapElsewhereCloses) {
    uikit_control::touch_down(center_of(*springboard::icon_rect("com.example.notes")));
    // 300 ms is below the 500 ms needed, so the lift ends an ordinary short touch and no menu
    // appears.
    dispatch_control::advance(300 * ms);
    uikit_control::touch_up();
    EXPECT_FALSE(springboard::quick_action_menu_visible());

    long_press("com.example.notes");
    ASSERT_TRUE(springboard::quick_action_menu_visible());
    // Near the bottom left corner of the 390 by 844 screen. The point has to lie outside the rows,
    // otherwise the tap would choose an item and the empty list expected below would fail.
    tap(CGPointMake(20, 830));
    EXPECT_FALSE(springboard::quick_action_menu_visible());
    EXPECT_TRUE(springboard::performed_shortcuts().empty());
    EXPECT_TRUE(springboard::quick_action_rows().empty());

    // A second menu opened after a close must carry the new app's identifier and not the one left
    // from notes.
    long_press("com.example.mail");
    EXPECT_EQ(springboard::quick_action_menu_bundle_identifier(), "com.example.mail");
    springboard::close_quick_action_menu();
    EXPECT_FALSE(springboard::quick_action_menu_visible());
}

// A library's wrappers, the way the add-on installs them.
id (*g_items_previous)(id, SEL) = nullptr;
// Extends the list the previous implementation returns instead of building a new one, so the
// system's items keep their places and "Float" comes last. The work is done on a mutable copy,
// which leaves the returned array untouched.
id items_with_one_more(id self, SEL sel) {
    Ref<> items = adopt(send<id>(g_items_previous(self, sel), "mutableCopy"_sel));
    Ref<> extra = adopt(send<id>(send<id>(as_id(cls("SBSApplicationShortcutItem")), "alloc"_sel), "init"_sel));
    send(extra, "setLocalizedTitle:"_sel, ns::string("Float"));
    send(extra, "setType:"_sel, ns::string("example.float"));
    send(items, "addObject:"_sel, extra);
    // The mutable copy is owned here. Handing that reference to autorelease returns the array
    // unowned, as callers expect of a method whose name does not begin with alloc, new or copy.
    return objc_autorelease(items.take());
}
// What one intercepted choice carried. The icon is a plain pointer without a reference of its own,
// good for comparing identity while the icon lives.
struct Activation {
    std::string type;
    std::string bundle;
    id icon;
};
std::vector<Activation> g_activations;
void (*g_activate_previous)(id, SEL, id, id, id) = nullptr;
// Sorts choices by item type: "example.float" is recorded and goes no further, anything else is
// passed on with its arguments unchanged. That split is why performed_shortcuts() stays empty for
// the first tap and has one entry after the second.
void activate_own(id self, SEL sel, id item, id bundle, id icon) {
    if (text(send<id>(item, "type"_sel)) != "example.float") return g_activate_previous(self, sel, item, bundle, icon);
    g_activations.push_back({text(send<id>(item, "type"_sel)), text(bundle), icon});
}

TEST_F(QuickActions, AReplacementsItemsShowAndItsChoiceReachesIt) {
    substrate::hook_message(cls("SBIconView"), "applicationShortcutItems"_sel, &items_with_one_more, &g_items_previous);
    // The activation is a class method, so the hook goes on the metaclass, which object_getClass
    // returns for a class. The items method above is an instance method and is hooked on the class
    // itself.
    substrate::hook_message(object_getClass(as_id(cls("SBIconView"))),
                            "activateShortcut:withBundleIdentifier:forIconView:"_sel, &activate_own, &g_activate_previous);
    long_press("com.example.mail");
    std::vector<springboard::MenuRow> rows = springboard::quick_action_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "New Item");
    EXPECT_EQ(rows[1].title, "Float") << "appended by the replacement";

    tap(center_of(rows[1].screen_rect));
    ASSERT_EQ(g_activations.size(), 1u);
    EXPECT_EQ(g_activations[0].bundle, "com.example.mail");
    // Mail is the first configured app, so its icon is at index 0. Comparing pointers shows that
    // the very view that was pressed is handed over.
    EXPECT_EQ(g_activations[0].icon, static_cast<id>(springboard::icons()[0].icon));
    EXPECT_TRUE(springboard::performed_shortcuts().empty()) << "the replacement kept its own item";

    long_press("com.example.mail");
    tap(center_of(springboard::quick_action_rows()[0].screen_rect));
    ASSERT_EQ(springboard::performed_shortcuts().size(), 1u) << "other items reach the system";
    EXPECT_EQ(springboard::performed_shortcuts()[0].title, "New Item");
}

}  // namespace
