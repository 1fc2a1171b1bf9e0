// The home screen's icons: a grid of one icon per app, each answering its bundle
// identifier the configured way and listing its app's quick-action items.

#include "springboard_test_support.h"

using namespace springboard_test;

namespace {

using springboard::IconAnswer;

// Checks the icon grid and the selectors each icon answers, with apps configured before every boot
// because the icons are made from that configuration. Icons come in app order, so a test changes
// apps[0] and then reads icons()[0] to see the effect. The parameterised test separates a getter
// that returns nil from one the class lacks altogether. The last test draws the same kind of line
// for quick-action items, between a filled list, no list and an empty one.
TEST(Icons, TheGridHoldsOneIconPerAppOnScreen) {
    DeviceRoot root;
    std::vector<springboard::AppConfig> apps;
    for (int i = 0; i < 9; ++i) apps.push_back(app("com.example.app" + std::to_string(i), "App " + std::to_string(i)));
    boot_and_launch(device_config({14, 8, 0}, 0, root, apps));
    std::vector<springboard::IconInfo> icons = springboard::icons();
    ASSERT_EQ(icons.size(), 9u);
    const CGRect screen = CGRectMake(0, 0, 390, 844);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        EXPECT_EQ(icons[i].bundle_identifier, apps[i].bundle_identifier) << "in app order";
        EXPECT_EQ(icons[i].display_name, apps[i].display_name);
        EXPECT_TRUE(CGRectContainsRect(screen, icons[i].screen_rect));
        // Starting at i + 1 compares each pair once, 36 pairs for nine icons.
        for (std::size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_FALSE(CGRectIntersectsRect(icons[i].screen_rect, icons[j].screen_rect));
    }
    EXPECT_EQ(*springboard::icon_rect("com.example.app4"), icons[4].screen_rect);
    EXPECT_FALSE(springboard::icon_rect("com.example.none"));
}

// The two getters are configured apart from each other, so one can be missing while the other
// still answers.
struct AnswerCase {
    const char* name;
    IconAnswer application;
    IconAnswer shortcuts;
};

class IconAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(IconAnswers, EachGetterAnswersAsConfigured) {
    DeviceRoot root;
    std::vector<springboard::AppConfig> apps = three_apps();
    apps[0].application_bundle_identifier = GetParam().application;
    apps[0].bundle_identifier_for_shortcuts = GetParam().shortcuts;
    boot_and_launch(device_config({15, 0, 0}, 0, root, apps));
    id icon = springboard::icons()[0].icon;
    struct Getter {
        SEL sel;
        IconAnswer answer;
    };
    for (Getter getter : {Getter{"applicationBundleIdentifier"_sel, GetParam().application},
                          Getter{"applicationBundleIdentifierForShortcuts"_sel, GetParam().shortcuts}}) {
        // A getter set to nil still exists and must respond; absent alone makes this false.
        EXPECT_EQ(responds(icon, getter.sel), getter.answer != IconAnswer::absent) << sel_getName(getter.sel);
        if (getter.answer == IconAnswer::absent) {
            // A method the class lacks is absent to a send too: an unrecognised selector.
            GTEST_FLAG_SET(death_test_style, "threadsafe");
            // The send happens in a child process, so the test itself goes on. The pattern is a
            // regular expression, which is why the brackets are escaped, and it also pins the
            // receiver's class to SBIconView.
            EXPECT_DEATH(send<id>(icon, getter.sel), std::string("-\\[SBIconView ") + sel_getName(getter.sel) +
                                                         "\\]: unrecognized selector sent to instance");
            continue;
        }
        id answer = send<id>(icon, getter.sel);
        // An answer of nil reads as an empty string through text, so one comparison serves both
        // remaining configurations.
        EXPECT_EQ(text(answer), getter.answer == IconAnswer::identifier ? "com.example.mail" : "")
            << sel_getName(getter.sel);
    }
    EXPECT_TRUE(responds(icon, "applicationShortcutItems"_sel)) << "other selectors are untouched";
}

// FirstNil and FirstAbsent differ only in whether the first getter exists, which a caller that
// checks responds before sending would notice.
INSTANTIATE_TEST_SUITE_P(Configurations, IconAnswers,
                         ::testing::Values(AnswerCase{"Both", IconAnswer::identifier, IconAnswer::identifier},
                                           AnswerCase{"FirstNil", IconAnswer::nil, IconAnswer::identifier},
                                           AnswerCase{"FirstAbsent", IconAnswer::absent, IconAnswer::identifier},
                                           AnswerCase{"SecondAbsent", IconAnswer::identifier, IconAnswer::absent},
                                           AnswerCase{"NeitherAnswers", IconAnswer::absent, IconAnswer::nil}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(Icons, ItemsAreTheAppsOwnOrNone) {
    DeviceRoot root;
    std::vector<springboard::AppConfig> apps = three_apps();
    // The three apps cover three states: two titles, no list at all, and a list with nothing in
    // it.
    apps[0].shortcut_titles = std::vector<std::string>{"Compose", "Search"};
    apps[1].shortcut_titles = std::nullopt;
    apps[2].shortcut_titles = std::vector<std::string>{};
    boot_and_launch(device_config({12, 5, 0}, 0, root, apps));
    std::vector<springboard::IconInfo> icons = springboard::icons();

    id items = send<id>(icons[0].icon, "applicationShortcutItems"_sel);
    // Stops the test on a wrong count, because index 1 is read below.
    ASSERT_EQ(send<unsigned long>(items, "count"_sel), 2ul);
    // The exact class name is compared, so a mutable subclass would fail although it is an NSArray
    // too.
    EXPECT_STREQ(class_getName(object_getClass(items)), "NSArray") << "immutable, as the platform's list";
    EXPECT_FALSE(responds(items, "addObject:"_sel));
    EXPECT_EQ(text(send<id>(send<id>(items, "objectAtIndex:"_sel, 1ul), "localizedTitle"_sel)), "Search");
    // Items of one app need distinct types, or a chosen item could not be told from its neighbour.
    EXPECT_NE(text(send<id>(send<id>(items, "objectAtIndex:"_sel, 0ul), "type"_sel)),
              text(send<id>(send<id>(items, "objectAtIndex:"_sel, 1ul), "type"_sel)));
    // No list comes back as nil, while the empty list below is asked for its count.
    EXPECT_FALSE(send<id>(icons[1].icon, "applicationShortcutItems"_sel));
    EXPECT_EQ(send<unsigned long>(send<id>(icons[2].icon, "applicationShortcutItems"_sel), "count"_sel), 0ul);
}

}  // namespace
