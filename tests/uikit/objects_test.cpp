// The value objects and singletons: colours, fonts, labels, buttons and controls,
// the screen, the device, the application, view controllers and the tree dump.

#include <vector>

#include "objc/runtime_control.h"
#include "uikit_test_support.h"

using namespace uikit_test;

namespace {

// Reads a colour's four components through its selector and expects the call to succeed. The tests
// here drive UIKit classes by message sends and compare the answers with what uikit_control
// reports, or change a setting through uikit_control and look for it in the objects. Where a
// callback is involved, a small class is registered at run time and its methods write to globals
// that the test then reads.
uikit_control::Rgba rgba_of(id color) {
    uikit_control::Rgba c;
    EXPECT_TRUE(send<BOOL>(color, "getRed:green:blue:alpha:"_sel, &c.red, &c.green, &c.blue, &c.alpha));
    return c;
}

// Values outside 0 to 1, such as 255 and -1, must come back as given. The named colours are
// compared exactly, so the thirds are written as divisions to get the same doubles. Each is read
// twice, once from the UIColor and once from its CGColor, and the two must agree.
TEST(Colors, ComponentsAreKeptUnclampedAndNamedColoursHaveTheirLevels) {
    id red = send<id>(cls("UIColor"), "colorWithRed:green:blue:alpha:"_sel, 255.0, -1.0, 0.25, 2.0);
    EXPECT_EQ(rgba_of(red), (uikit_control::Rgba{255, -1, 0.25, 2}));
    struct Named {
        const char* selector;
        uikit_control::Rgba rgba;
    };
    const Named named[] = {
        {"grayColor", {0.5, 0.5, 0.5, 1}},       {"darkGrayColor", {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}},
        {"lightGrayColor", {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}}, {"whiteColor", {1, 1, 1, 1}},
        {"blackColor", {0, 0, 0, 1}},            {"clearColor", {0, 0, 0, 0}},
        {"redColor", {1, 0, 0, 1}},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.selector);
        id color = send<id>(cls("UIColor"), sel_registerName(n.selector));
        EXPECT_EQ(rgba_of(color), n.rgba);
        EXPECT_EQ(uikit_control::color_components(send<id>(color, "CGColor"_sel)), n.rgba);
    }
    // White 0.5 with alpha 1 has the same components as grayColor. The two objects are therefore
    // equal, and equal objects must have equal hashes.
    id white = send<id>(cls("UIColor"), "colorWithWhite:alpha:"_sel, 0.5, 1.0);
    EXPECT_TRUE(send<BOOL>(white, "isEqual:"_sel, send<id>(cls("UIColor"), "grayColor"_sel)));
    EXPECT_FALSE(send<BOOL>(white, "isEqual:"_sel, send<id>(cls("UIColor"), "blackColor"_sel)));
    EXPECT_EQ(send<unsigned long>(white, "hash"_sel),
              send<unsigned long>(send<id>(cls("UIColor"), "grayColor"_sel), "hash"_sel));
    // Having no colour is told apart from clearColor, which has components that are all 0.
    EXPECT_EQ(uikit_control::color_components(nil), std::nullopt);
    // Null pointers are allowed for components the caller does not want. Starting from 0 shows
    // that the 1 was really written.
    double only_alpha = 0;
    EXPECT_TRUE(send<BOOL>(white, "getRed:green:blue:alpha:"_sel, static_cast<double*>(nullptr),
                           static_cast<double*>(nullptr), static_cast<double*>(nullptr), &only_alpha));
    EXPECT_EQ(only_alpha, 1.0);
}

TEST(Colors, ALayerHoldsItsBorderColour) {
    Ref<> view = make_view(CGRectZero);
    {
        // Draining this pool frees the UIColor, so the border colour read afterwards can only come
        // from what the layer itself keeps.
        AutoreleasePool pool;
        id color = send<id>(cls("UIColor"), "colorWithRed:green:blue:alpha:"_sel, 0.1, 0.2, 0.3, 1.0);
        send(send<id>(view, "layer"_sel), "setBorderColor:"_sel, send<id>(color, "CGColor"_sel));
    }
    EXPECT_EQ(live_instance_count("UIColor"), 0);
    EXPECT_EQ(uikit_control::view_info(static_cast<UIView*>(view.get())).border_color,
              (uikit_control::Rgba{0.1, 0.2, 0.3, 1}));
    send(view, "setClipsToBounds:"_sel, YES);
    EXPECT_TRUE(send<BOOL>(send<id>(view, "layer"_sel), "masksToBounds"_sel)) << "one state, two names";
}

// An explicit weight comes back unchanged, a plain system font has weight 0, and the bold one has
// UIFontWeightBold.
TEST(Fonts, SizeAndWeight) {
    id heavy = send<id>(cls("UIFont"), "systemFontOfSize:weight:"_sel, 13.0, 1.0);
    EXPECT_EQ(send<double>(heavy, "pointSize"_sel), 13.0);
    EXPECT_EQ(uikit_control::font_weight(static_cast<UIFont*>(heavy)), 1.0);
    EXPECT_EQ(uikit_control::font_weight(static_cast<UIFont*>(send<id>(cls("UIFont"), "systemFontOfSize:"_sel, 9.0))), 0.0);
    EXPECT_EQ(uikit_control::font_weight(static_cast<UIFont*>(send<id>(cls("UIFont"), "boldSystemFontOfSize:"_sel, 9.0))),
              UIFontWeightBold);
}

TEST(Labels, DefaultsAndCopiedText) {
    Ref<> label = make_view("UILabel", CGRectMake(0, 0, 100, 20));
    EXPECT_FALSE(send<BOOL>(label, "isUserInteractionEnabled"_sel));
    EXPECT_EQ(send<id>(label, "text"_sel), nil);
    EXPECT_EQ(rgba_of(send<id>(label, "textColor"_sel)), (uikit_control::Rgba{0, 0, 0, 1}));
    EXPECT_EQ(send<double>(send<id>(label, "font"_sel), "pointSize"_sel), 17.0);
    EXPECT_EQ(send<long>(label, "textAlignment"_sel), NSTextAlignmentNatural);
    EXPECT_EQ(send<id>(label, "backgroundColor"_sel), nil);

    Ref<NSMutableString> changing = ns::mutable_string("Notes");
    send(label, "setText:"_sel, changing.get());
    // Changes the original after the label was given it. The label still answers "Notes", so later
    // edits by the caller cannot reach it.
    send(changing, "appendString:"_sel, ns::string(" and more").get());
    EXPECT_EQ(ns::to_string(send<id>(label, "text"_sel)), "Notes");
    send(label, "setFont:"_sel, send<id>(cls("UIFont"), "systemFontOfSize:weight:"_sel, 11.0, 1.0));
    // The host's summary must agree with the selectors: it shows the copied text and the font set
    // just above, not the default 17 points.
    const uikit_control::ViewInfo info = uikit_control::view_info(static_cast<UIView*>(label.get()));
    EXPECT_TRUE(info.is_label);
    EXPECT_EQ(info.text, "Notes");
    EXPECT_EQ(info.font_size, 11.0);
    EXPECT_EQ(info.font_weight, 1.0);
}

// Globals, because the action methods are lambdas without captures. They are not reset, so the
// totals below add up over the whole test.
int g_actions = 0;
id g_sender = nullptr;

// One action adds 1 and the other 100, so the total tells which of them ran. Touch up inside gives
// 1; both events in one mask then give 1 + 1 + 100 = 102. After pressed: is removed, another touch
// up leaves 102.
TEST(Controls, ActionsGoToTheirTargetsWithTheControlAsSender) {
    Class target_class = make_subclass("NSObject", "Target");
    add_method(target_class, "pressed:"_sel, +[](id, SEL, id sender) {
        ++g_actions;
        g_sender = sender;
    });
    add_method(target_class, "touched"_sel, +[](id, SEL) { g_actions += 100; });
    objc_registerClassPair(target_class);
    Ref<> target = make_object(class_getName(target_class));
    id button = send<id>(cls("UIButton"), "buttonWithType:"_sel, 0l);
    EXPECT_EQ(send<id>(button, "titleForState:"_sel, 0ul), nil) << "a plain button has no title";
    EXPECT_TRUE(rect_near(frame_of(button), CGRectZero));
    // Since the button does not own its targets, the Ref above has to keep this one alive for as
    // long as actions are sent.
    const auto before = objc_retainCount(target);
    send(button, "addTarget:action:forControlEvents:"_sel, target.get(), "pressed:"_sel, UIControlEventTouchUpInside);
    send(button, "addTarget:action:forControlEvents:"_sel, target.get(), "touched"_sel, UIControlEventTouchDown);
    EXPECT_EQ(objc_retainCount(target), before) << "targets are not retained";
    send(button, "sendActionsForControlEvents:"_sel, UIControlEventTouchUpInside);
    EXPECT_EQ(g_actions, 1);
    EXPECT_EQ(g_sender, button);
    send(button, "sendActionsForControlEvents:"_sel, UIControlEventTouchDown | UIControlEventTouchUpInside);
    EXPECT_EQ(g_actions, 102);
    // The mask need not match the one used for adding: all events include touch up inside, so the
    // entry goes.
    send(button, "removeTarget:action:forControlEvents:"_sel, target.get(), "pressed:"_sel, UIControlEventAllEvents);
    send(button, "sendActionsForControlEvents:"_sel, UIControlEventTouchUpInside);
    EXPECT_EQ(g_actions, 102);
}

TEST(Screen, DefaultsAndHostSettings) {
    id screen = send<id>(cls("UIScreen"), "mainScreen"_sel);
    EXPECT_TRUE(rect_near(send<CGRect>(screen, "bounds"_sel), CGRectMake(0, 0, 390, 844)));
    EXPECT_EQ(send<double>(screen, "scale"_sel), 3.0);
    // The settings reach the screen object that was handed out before, and mainScreen goes on
    // returning that same object.
    uikit_control::set_screen_size(CGSizeMake(1024, 1366));
    uikit_control::set_screen_scale(2.0);
    EXPECT_TRUE(rect_near(send<CGRect>(screen, "bounds"_sel), CGRectMake(0, 0, 1024, 1366)));
    EXPECT_EQ(send<double>(screen, "scale"_sel), 2.0);
    EXPECT_EQ(send<id>(cls("UIScreen"), "mainScreen"_sel), screen);
}

int g_notifications = 0;
id g_notified_object = nullptr;

// An orientation set while nothing is generating is remembered but neither posted nor readable: 3
// reads as 0 until generation begins, then as 3. From there on a post needs a change, so a second
// 3 is silent and 5 posts once. After generation ends, 1 is silent again.
TEST(Device, OrientationIsPostedOnlyWhileGenerated) {
    Class observer_class = make_subclass("NSObject", "Observer");
    add_method(observer_class, "turned:"_sel, +[](id, SEL, id note) {
        ++g_notifications;
        g_notified_object = send<id>(note, "object"_sel);
    });
    objc_registerClassPair(observer_class);
    Ref<> observer = make_object(class_getName(observer_class));
    id center = send<id>(cls("NSNotificationCenter"), "defaultCenter"_sel);
    // A nil object accepts the notification from any sender, so the sender has to be checked
    // separately below.
    send(center, "addObserver:selector:name:object:"_sel, observer.get(), "turned:"_sel,
         static_cast<id>(UIDeviceOrientationDidChangeNotification), nil);
    EXPECT_EQ(ns::to_string(UIDeviceOrientationDidChangeNotification), "UIDeviceOrientationDidChangeNotification");

    id device = send<id>(cls("UIDevice"), "currentDevice"_sel);
    EXPECT_EQ(send<long>(device, "userInterfaceIdiom"_sel), 0);
    uikit_control::set_device_orientation(3);
    EXPECT_EQ(g_notifications, 0) << "not generating";
    EXPECT_EQ(send<long>(device, "orientation"_sel), 0) << "unknown while not generating";
    send(device, "beginGeneratingDeviceOrientationNotifications"_sel);
    EXPECT_TRUE(send<BOOL>(device, "isGeneratingDeviceOrientationNotifications"_sel));
    EXPECT_EQ(send<long>(device, "orientation"_sel), 3);
    uikit_control::set_device_orientation(3);
    EXPECT_EQ(g_notifications, 0) << "no change, no notification";
    uikit_control::set_device_orientation(5);
    EXPECT_EQ(g_notifications, 1);
    EXPECT_EQ(g_notified_object, device);
    send(device, "endGeneratingDeviceOrientationNotifications"_sel);
    uikit_control::set_device_orientation(1);
    EXPECT_EQ(g_notifications, 1);
    uikit_control::set_user_interface_idiom(1);
    EXPECT_EQ(send<long>(device, "userInterfaceIdiom"_sel), 1);
}

// There is no shared application until one is made. The first instance takes that place, even as a
// subclass, and making a second does not replace it.
TEST(Application, TheFirstInstanceIsSharedAndWindowsAreListed) {
    EXPECT_EQ(send<id>(cls("UIApplication"), "sharedApplication"_sel), nil);
    Class home = make_subclass("UIApplication", "HomeScreen");
    objc_registerClassPair(home);
    Ref<> app = make_object(class_getName(home));
    Ref<> second = make_object("UIApplication");
    id shared = send<id>(cls("UIApplication"), "sharedApplication"_sel);
    EXPECT_EQ(shared, app.get());
    EXPECT_EQ(send<long>(shared, "statusBarOrientation"_sel), 1);
    uikit_control::set_status_bar_orientation(3);
    EXPECT_EQ(send<long>(shared, "statusBarOrientation"_sel), 3);

    // Only low gets shown. The application lists both windows, unlike
    // uikit_control::visible_windows, which leaves hidden ones out.
    Ref<> low = make_view("UIWindow", CGRectZero);
    Ref<> high = make_view("UIWindow", CGRectZero);
    send(high, "setWindowLevel:"_sel, 10.0);
    send(low, "makeKeyAndVisible"_sel);
    EXPECT_EQ(send<id>(shared, "keyWindow"_sel), low.get());
    id windows = send<id>(shared, "windows"_sel);
    // Ends the test here on a wrong count, before the indexes 0 and 1 are used.
    ASSERT_EQ(send<NSUInteger>(windows, "count"_sel), 2u) << "hidden windows are listed too";
    EXPECT_EQ(send<id>(windows, "objectAtIndex:"_sel, 0ul), low.get());
    EXPECT_EQ(send<id>(windows, "objectAtIndex:"_sel, 1ul), high.get());
}

// The window is already visible, so setting the root controller loads the view and places it at
// once. In a hidden window both wait until it is shown, as the next tests check.
TEST(ViewControllers, TheRootViewIsLoadedAndFillsTheWindow) {
    Ref<> window = make_window(CGRectMake(0, 0, 300, 500));
    Ref<> controller = make_object("UIViewController");
    EXPECT_FALSE(send<BOOL>(controller, "isViewLoaded"_sel));
    send(window, "setRootViewController:"_sel, controller.get());
    id view = send<id>(controller, "view"_sel);
    ASSERT_NE(view, nil);
    EXPECT_EQ(send<id>(view, "superview"_sel), window.get());
    EXPECT_EQ(send<id>(view, "nextResponder"_sel), controller.get());
    EXPECT_TRUE(rect_near(frame_of(view), CGRectMake(0, 0, 300, 500)));
    // Nothing but the window is resized; the view has to follow from 300 × 500 to 400 × 600 by
    // itself.
    send(window, "setFrame:"_sel, CGRectMake(0, 0, 400, 600));
    EXPECT_TRUE(rect_near(frame_of(view), CGRectMake(0, 0, 400, 600))) << "flexible width and height";
    // A view given before the controller is installed is the one used.
    Ref<> other = make_object("UIViewController");
    Ref<> custom = make_view(CGRectMake(1, 1, 1, 1));
    send(other, "setView:"_sel, custom.get());
    send(window, "setRootViewController:"_sel, other.get());
    // The first controller still holds its view, so the pointer stays good after the window has
    // dropped it.
    EXPECT_EQ(send<id>(view, "superview"_sel), nil) << "the previous root view leaves";
    EXPECT_EQ(send<id>(custom, "superview"_sel), window.get());
}

TEST(ViewControllers, AViewGivenBeforeTheWindowShowsIsTheOnePlaced) {
    // The overlay's order on a tablet: controller first, then its view, then showing.
    Ref<> window = make_view("UIWindow", CGRectMake(0, 0, 300, 500));
    Ref<> controller = make_object("UIViewController");
    send(window, "setRootViewController:"_sel, controller.get());
    // The frame is empty, so the 300 × 500 checked below must come from the placing.
    Ref<> own = make_view(CGRectZero);
    send(controller, "setView:"_sel, own.get());
    EXPECT_EQ(send<NSUInteger>(send<id>(window, "subviews"_sel), "count"_sel), 0u) << "nothing placed while hidden";
    send(window, "makeKeyAndVisible"_sel);
    id subviews = send<id>(window, "subviews"_sel);
    ASSERT_EQ(send<NSUInteger>(subviews, "count"_sel), 1u);
    EXPECT_EQ(send<id>(subviews, "objectAtIndex:"_sel, 0ul), own.get());
    EXPECT_TRUE(rect_near(frame_of(own), CGRectMake(0, 0, 300, 500)));
    // A view given once placed replaces the placed one.
    Ref<> replacement = make_view(CGRectZero);
    // The window is visible now, so the swap happens inside setView: and needs no layout pass or
    // turn.
    send(controller, "setView:"_sel, replacement.get());
    EXPECT_EQ(send<id>(own, "superview"_sel), nil);
    EXPECT_EQ(send<id>(replacement, "superview"_sel), window.get());
    EXPECT_EQ(send<id>(window, "nextResponder"_sel), nil) << "no application yet";
}

// The tablet overlay's order with a view class of its own: controller first, then
// its view, then the view's background, then showing. No plain view is ever made.
TEST(ViewControllers, ARootControllersOwnViewClassEndsUpFillingTheWindow) {
    // With a class of its own for the root view, any plain UIView counted later must have been
    // made behind the test's back.
    Class own_class = make_subclass("UIView", "OwnRootView");
    objc_registerClassPair(own_class);
    uikit_control::set_screen_size(CGSizeMake(1024, 1366));
    Ref<> window = make_view("UIWindow", CGRectMake(0, 0, 1024, 1366));
    Ref<> controller = make_object("UIViewController");
    send(window, "setRootViewController:"_sel, controller.get());
    EXPECT_FALSE(send<BOOL>(controller, "isViewLoaded"_sel)) << "a hidden window asks for no view";
    // The Ref is a temporary that ends with this statement; from then on the controller keeps the
    // view alive.
    send(controller, "setView:"_sel, adopt(send<id>(send<id>(own_class, "alloc"_sel), "init"_sel)).get());
    id own = send<id>(controller, "view"_sel);
    send(own, "setBackgroundColor:"_sel, send<id>(cls("UIColor"), "clearColor"_sel));
    send(window, "makeKeyAndVisible"_sel);

    id subviews = send<id>(window, "subviews"_sel);
    ASSERT_EQ(send<NSUInteger>(subviews, "count"_sel), 1u);
    EXPECT_EQ(object_getClass(send<id>(subviews, "objectAtIndex:"_sel, 0ul)), own_class);
    EXPECT_TRUE(rect_near(frame_of(own), CGRectMake(0, 0, 1024, 1366)));
    EXPECT_EQ(uikit_control::view_info(static_cast<UIView*>(own)).background_color, (uikit_control::Rgba{0, 0, 0, 0}));
    // The count goes by exact class, so the live OwnRootView is not part of it.
    EXPECT_EQ(live_instance_count("UIView"), 0) << "no lazily made plain view";
    send(window, "setFrame:"_sel, CGRectMake(0, 0, 1366, 1024));
    EXPECT_TRUE(rect_near(frame_of(own), CGRectMake(0, 0, 1366, 1024))) << "it follows the window";

    // Given while shown, a view takes the placed one's place at once.
    Ref<> next = adopt(send<id>(send<id>(own_class, "alloc"_sel), "init"_sel));
    send(controller, "setView:"_sel, next.get());
    EXPECT_EQ(send<id>(next, "superview"_sel), window.get());
    EXPECT_TRUE(rect_near(frame_of(next), CGRectMake(0, 0, 1366, 1024)));
    EXPECT_EQ(send<NSUInteger>(send<id>(window, "subviews"_sel), "count"_sel), 1u);
}

// Each line is indented by two spaces per level and names the class and a path of subview indexes:
// - for the root, 0 for its first subview, 0.0 for the first subview of that one. Values left at
// their defaults are not printed, so bar shows no alpha and only the last view shows a transform.
TEST(Description, OneLinePerViewWithWhatMatters) {
    Ref<> window = make_window(CGRectMake(0, 0, 200, 100), 2);
    Ref<> bar = make_view(CGRectMake(0, 0, 200, 24));
    send(bar, "setBackgroundColor:"_sel, send<id>(cls("UIColor"), "grayColor"_sel));
    send(send<id>(bar, "layer"_sel), "setCornerRadius:"_sel, 5.0);
    Ref<> label = make_view("UILabel", CGRectMake(10, 2, 80, 20));
    send(label, "setText:"_sel, ns::string("Notes").get());
    Ref<> hidden = make_view(CGRectMake(0, 0, 1, 1));
    send(hidden, "setHidden:"_sel, YES);
    send(hidden, "setAlpha:"_sel, 0.5);
    // Scaling the 1 × 1 view by 2 around its centre (0.5, 0.5) gives a 2 × 2 frame that starts at
    // -0.5, which is the frame the dump prints.
    send(hidden, "setTransform:"_sel, CGAffineTransformMakeScale(2, 2));
    add(window, bar);
    add(bar, label);
    add(window, hidden);
    EXPECT_EQ(uikit_control::describe_tree(static_cast<UIView*>(window.get())),
              "UIWindow - frame=(0, 0, 200, 100) level=2\n"
              "  UIView 0 frame=(0, 0, 200, 24) bg=(0.5, 0.5, 0.5, 1) radius=5\n"
              "    UILabel 0.0 frame=(10, 2, 80, 20) text=\"Notes\"\n"
              "  UIView 1 frame=(-0.5, -0.5, 2, 2) hidden alpha=0.5 transform=(2, 0, 0, 2, 0, 0)\n");
    // Here the label is the root of the dump, so its path is - instead of 0.0 and it has no
    // indent, while its frame still refers to its superview.
    EXPECT_EQ(ns::to_string(send<id>(label, "recursiveDescription"_sel)), "UILabel - frame=(10, 2, 80, 20) text=\"Notes\"\n");
}

}  // namespace
