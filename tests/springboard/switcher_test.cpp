// The app switcher: one card per app that has run, each made through initWithFrame:
// sent as a message (so a library's replacement runs for every card), reachable by a
// touch at its centre, and freed when the switcher closes.

#include "UIKit/uikit_control.h"
#include "UIKit/uikit_touch_control.h"
#include "objc/runtime_control.h"
#include "springboard_test_support.h"
#include "substrate/substrate.h"

using namespace springboard_test;

namespace {

int g_hooked_cards = 0;
id (*g_card_init_previous)(id, SEL, CGRect) = nullptr;
// Calls the previous initialiser first and works on what it returns, since an initialiser may
// return another object than the one it was sent to. The tag is a marker that the test reads back
// from the finished card.
id counting_card_init(id self, SEL sel, CGRect frame) {
    id card = g_card_init_previous(self, sel, frame);
    ++g_hooked_cards;
    send(card, "setTag:"_sel, 77l);
    return card;
}

// Walks up the superview chain starting with the view itself, so a view counts as within itself. A
// nil view gives false, which makes a touch that hits nothing fail the check.
bool is_within(id view, id ancestor) {
    for (id v = view; v; v = send<id>(v, "superview"_sel))
        if (v == ancestor) return true;
    return false;
}

// There is no boot in a SetUp() here: the cases need different versions, idioms and absent
// classes, so each boots its own configuration.
class Switcher : public ::testing::Test {
protected:
    DeviceRoot root;
};

TEST_F(Switcher, EveryCardIsMadeThroughTheInitialiser) {
    boot_and_launch(device_config({13, 7, 0}, 0, root));
    // The class exists only after the boot, and the cards are made when the switcher opens, so the
    // hook has to go in between the two.
    substrate::hook_message(cls("SBAppSwitcherPageView"), "initWithFrame:"_sel, &counting_card_init,
                            &g_card_init_previous);
    ASSERT_TRUE(springboard::launch_app("com.example.maps", true));
    ASSERT_TRUE(springboard::launch_app("com.example.notes", true));
    // Launches proceed on the virtual clock, so time has to pass before one of the apps is
    // terminated.
    dispatch_control::advance(500 * ms);
    ASSERT_TRUE(springboard::terminate_app("com.example.maps"));  // still recent

    ASSERT_TRUE(springboard::open_switcher());
    EXPECT_FALSE(springboard::open_switcher()) << "already open";
    std::vector<springboard::CardInfo> cards = springboard::switcher_cards();
    ASSERT_EQ(cards.size(), 3u);
    // Counted after the refused second open as well: had that call made cards, the total would be
    // above three.
    EXPECT_EQ(g_hooked_cards, 3);
    // Maps was launched first and notes second, while mail has run since boot, which gives the
    // order notes, maps, mail.
    EXPECT_EQ(cards[0].bundle_identifier, "com.example.notes") << "most recently launched first";
    EXPECT_EQ(cards[1].bundle_identifier, "com.example.maps");
    EXPECT_EQ(cards[2].bundle_identifier, "com.example.mail");

    const CGRect screen = CGRectMake(0, 0, 390, 844);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(send<long>(cards[i].card, "tag"_sel), 77) << "the replacement's work stays on the card";
        EXPECT_TRUE(CGRectContainsRect(screen, cards[i].screen_rect));
        // Starting at i + 1 compares each pair once: for three cards that is 0-1, 0-2 and 1-2.
        for (std::size_t j = i + 1; j < cards.size(); ++j)
            EXPECT_FALSE(CGRectIntersectsRect(cards[i].screen_rect, cards[j].screen_rect));
        // Nothing of the switcher's own lies above the card.
        EXPECT_TRUE(is_within(uikit_control::touch_target(center_of(cards[i].screen_rect)), cards[i].card));
    }
    // Looking a card up by its bundle must agree with the list, as later cases find their touch
    // point through card_rect.
    EXPECT_EQ(*springboard::card_rect("com.example.maps"), cards[1].screen_rect);
    EXPECT_EQ(objc::live_instance_count("SBAppSwitcherPageView"), 3);

    // The card pointers in the local list dangle from here on, since the counts below show the
    // objects gone. Nothing may be sent to them any more.
    springboard::close_switcher();
    EXPECT_FALSE(springboard::switcher_visible());
    EXPECT_TRUE(springboard::switcher_cards().empty());
    EXPECT_FALSE(springboard::card_rect("com.example.maps"));
    EXPECT_EQ(objc::live_instance_count("SBAppSwitcherPageView"), 0) << "the cards are freed";
    EXPECT_EQ(objc::live_instance_count("SBAppSwitcherPageContentView"), 0);
}

// A card's own long-press recogniser, attached in an initWithFrame: replacement the
// way a library attaches it.
std::vector<std::pair<id, long>> g_presses;
// The state is read during the call, because the same recogniser object moves on to another state
// later in the touch.
void card_pressed(id self, SEL, id recognizer) { g_presses.push_back({self, send<long>(recognizer, "state"_sel)}); }
// The card is both the recogniser's target and its owner. The local reference goes at the end of
// the function and the view keeps the recogniser from then on. A gesture recogniser does not
// retain its target, so the card is not kept alive by its own recogniser.
id pressable_card_init(id self, SEL sel, CGRect frame) {
    id card = g_card_init_previous(self, sel, frame);
    Ref<> press = adopt(send<id>(send<id>(as_id(cls("UILongPressGestureRecognizer")), "alloc"_sel),
                                 "initWithTarget:action:"_sel, card, "testCardPressed:"_sel));
    send(card, "addGestureRecognizer:"_sel, press);
    return card;
}

TEST_F(Switcher, ALongPressAtACardsCentreReachesTheCardsRecogniser) {
    boot_and_launch(device_config({15, 0, 0}, 1, root));
    // The action method must exist before the press is recognised. The type string describes a
    // method that returns nothing and takes self, the selector and one object.
    class_addMethod(cls("SBAppSwitcherPageView"), "testCardPressed:"_sel, reinterpret_cast<IMP>(&card_pressed), "v@:@");
    substrate::hook_message(cls("SBAppSwitcherPageView"), "initWithFrame:"_sel, &pressable_card_init,
                            &g_card_init_previous);
    ASSERT_TRUE(springboard::launch_app("com.example.notes", true));
    dispatch_control::advance(500 * ms);
    ASSERT_TRUE(springboard::open_switcher());
    const CGRect notes = *springboard::card_rect("com.example.notes");
    uikit_control::touch_down(center_of(notes));
    // The recogniser keeps its default minimum duration, so holding for 500 ms makes it begin
    // while the finger is still down. Lifting adds the second call, hence two entries.
    dispatch_control::advance(500 * ms);
    uikit_control::touch_up();
    ASSERT_EQ(g_presses.size(), 2u);
    EXPECT_EQ(g_presses[0].first, static_cast<id>(springboard::switcher_cards()[0].card));
    EXPECT_EQ(g_presses[0].second, 1) << "began";
    EXPECT_EQ(g_presses[1].second, 3) << "ended";
}

TEST_F(Switcher, ManyCardsStillFitTheScreen) {
    std::vector<springboard::AppConfig> apps;
    // All eleven apps run from boot, so each gets a card without being launched first.
    for (int i = 0; i < 11; ++i) apps.push_back(app("com.example.app" + std::to_string(i), "App", true));
    boot_and_launch(device_config({15, 0, 0}, 1, root, apps));
    ASSERT_TRUE(springboard::open_switcher());
    // With idiom 1 the screen measures 820 by 1180 points, against 390 by 844 for idiom 0 in the
    // first case.
    const CGRect screen = CGRectMake(0, 0, 820, 1180);
    std::vector<springboard::CardInfo> cards = springboard::switcher_cards();
    ASSERT_EQ(cards.size(), 11u);
    for (const springboard::CardInfo& card : cards) EXPECT_TRUE(CGRectContainsRect(screen, card.screen_rect));
}

TEST_F(Switcher, WithoutTheCardClassTheRestStillRuns) {
    springboard::DeviceConfig config = device_config({15, 0, 0}, 0, root);
    // Has to be set before the boot, which is when the classes are registered.
    config.absent_classes = {"SBAppSwitcherPageView"};
    springboard::BootReport report = boot_and_launch(config);
    EXPECT_EQ(report.absent_classes, std::vector<std::string>{"SBAppSwitcherPageView"});
    EXPECT_FALSE(cls("SBAppSwitcherPageView"));
    EXPECT_TRUE(cls("SBAppSwitcherPageContentView"));
    // Without its card class the switcher refuses to open and reports it, rather than sending
    // messages to a missing class.
    EXPECT_FALSE(springboard::open_switcher());
    EXPECT_EQ(springboard::icons().size(), 3u) << "the home screen is up";
    EXPECT_TRUE(scene_for(default_id("com.example.mail")));
}

TEST_F(Switcher, AnAbsentSuperclassTakesItsSubclassAlong) {
    springboard::DeviceConfig config = device_config({14, 8, 0}, 0, root);
    config.absent_classes = {"FBSSceneSettings"};
    springboard::BootReport report = boot_and_launch(config);
    // Only the first name was asked for. The mutable settings class inherits from it and cannot
    // exist without it, so the report lists it too, after its superclass.
    EXPECT_EQ(report.absent_classes, (std::vector<std::string>{"FBSSceneSettings", "FBSMutableSceneSettings"}));
    EXPECT_FALSE(cls("FBSMutableSceneSettings"));
    EXPECT_TRUE(springboard::scenes().empty()) << "no scene without settings";
    // The app's process state does not depend on its scene: mail counts as running although the
    // scene table is empty.
    EXPECT_TRUE(springboard::apps()[0].running);
}

}  // namespace
