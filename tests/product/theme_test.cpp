/*
 * Boots a device with a chosen theme file and default theme file, opens a window and compares the
 * colours, frames, corner radii and font sizes its views ended up with. Themes are built as
 * property-list dictionaries, altered one value at a time and turned into XML, so a case differs
 * from a complete theme just where its name says. The files go into the setup before the boot, and
 * the window is made after it. One suite runs a table of file pairs; the other feeds NaN and
 * infinities through a window opened from the switcher on each OS row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "UIKit/uikit_control.h"
#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;
using uikit_control::Rgba;

namespace {

plist::Value num(double v) { return number(v); }
plist::Value color(double r, double g, double b, double a) { return rgba(r, g, b, a); }
plist::Value frame(double x, double y, double w, double h) { return rect(x, y, w, h); }

// A complete theme whose values differ per element, so a mix-up shows.
plist::Dictionary full_theme(double base) {
    // The number k drives red, x and the radius together: with base 0.5 and k = 3 the button has
    // red 3.5, x 30 and radius 3. A value read from a neighbouring element is therefore off by at
    // least one whole step.
    auto button = [&](double k, bool right) {
        return plist::Value::dictionary({{"Color", color(base + k, 0.1, 0.2, 1)},
                                         {"Frame", frame(10 * k, 2, 16, 16)},
                                         {"CornerRadius", num(k)},
                                         {"RightAnchor", plist::Value::boolean(right)}});
    };
    return {
        {"CloseButton", button(1, false)},
        {"MinButton", button(2, true)},
        {"MaxButton", button(3, true)},
        {"StretchButton", button(4, true)},
        {"TitleBar", plist::Value::dictionary({{"Color", color(base, 0.5, 0.5, 1)}, {"Frame", frame(0, 0, 100, 24)}})},
        {"TitleLabel", plist::Value::dictionary({{"Color", color(base, 0.9, 0.9, 1)},
                                                 {"Frame", frame(20, 0, 60, 24)},
                                                 {"FontSize", num(13)}})},
    };
}

// Works on its own copy, so calls can be nested and the caller's theme stays as it was. The old
// entry is erased before the new one is added, which keeps the key unique; nullopt leaves it
// erased. The named element must hold a dictionary, and an unknown element name changes nothing.
plist::Dictionary with(plist::Dictionary theme, const char* element, const char* key, std::optional<plist::Value> value) {
    for (plist::Entry& e : theme) {
        if (e.key != element) continue;
        plist::Dictionary& d = *e.value.as_dictionary();
        std::erase_if(d, [&](const plist::Entry& x) { return x.key == key; });
        if (value) d.push_back({key, *value});
    }
    return theme;
}

// The flag sits at the root beside the elements, where with() cannot reach, as that edits keys
// inside an element. It is appended without a search for an earlier one, so apply this once per
// theme.
plist::Dictionary with_dark_mode(plist::Dictionary theme, bool dark) {
    theme.push_back({"darkmode", plist::Value::boolean(dark)});
    return theme;
}

std::string xml(const plist::Dictionary& d) { return plist_xml(plist::Value::dictionary(d)); }

// Borrows the view without retaining it, so it must not outlive the pool or owner that keeps the
// window alive. The part's name is sent as a selector, so it has to match a getter of the window
// that returns a view.
struct Window {
    id view;
    uikit_control::ViewInfo part(const char* name) const {
        return uikit_control::view_info(static_cast<UIView*>(send<id>(view, sel_registerName(name))));
    }
};

// A nullopt file stands for a file that is absent, which is different from one holding an empty
// dictionary. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct ThemeCase {
    const char* name;
    std::optional<std::string> theme_file;
    std::optional<std::string> default_file;
    std::function<void(const Window&)> check;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ThemeCase& c, std::ostream* out) { *out << c.name; }

class ThemeFiles : public ::testing::TestWithParam<ThemeCase> {};

// Both file entries are assigned even when they are nullopt, so nothing standard_setup() may have
// put there stays in play. The pool opens before the window is made and closes after the check has
// read it.
TEST_P(ThemeFiles, ResolveOnceIntoTheWindowsChrome) {
    const ThemeCase& c = GetParam();
    DeviceSetup setup = standard_setup();
    setup.files[theme_file] = c.theme_file;
    setup.files[default_theme_file] = c.default_file;
    boot(setup);
    AutoreleasePool pool;
    c.check(Window{make_window("com.example.notes")});
}

// In cases with two files the theme file has base 0.5 and the default file 0.25, so the red of the
// title bar or label tells which file a colour came from.
const ThemeCase theme_cases[] = {
    {"MissingThemeFileUsesTheDefault", std::nullopt, xml(full_theme(0.25)),
     [](const Window& w) {
         EXPECT_EQ(w.part("titleBar").background_color, (Rgba{0.25, 0.5, 0.5, 1}));
         EXPECT_EQ(w.part("closeButton").corner_radius, 1);
     }},
    {"BothMissingGiveZerosAndTransparentColours", std::nullopt, std::nullopt,
     [](const Window& w) {
         EXPECT_EQ(w.part("closeButton").background_color, (Rgba{0, 0, 0, 0}));
         EXPECT_EQ(w.part("closeButton").frame, CGRectZero);
         // In UIKit's bits 12 is a flexible right margin (4) plus a flexible top margin (8): a
         // button with no theme entry holds to the left.
         EXPECT_EQ(w.part("closeButton").autoresizing_mask, 12u);
         EXPECT_EQ(w.part("sizeChanger").autoresizing_mask, 12u);
         EXPECT_EQ(w.part("titleBar").frame.size.height, 0);
         EXPECT_EQ(w.part("titleLabel").font_size, 0);
         EXPECT_EQ(w.part("mainView").frame.origin.y, 0) << "the content fills the whole window";
     }},
    {"NoFallbackPerKey", xml(with(full_theme(0.5), "CloseButton", "CornerRadius", std::nullopt)), xml(full_theme(0.25)),
     [](const Window& w) {
         // The default file has radius 1 here, so 0 shows that a file is taken whole: once the
         // theme file is read, its gaps are not filled from the other one.
         EXPECT_EQ(w.part("closeButton").corner_radius, 0) << "not the default file's radius";
         EXPECT_EQ(w.part("minButton").corner_radius, 2);
     }},
    {"ComponentsAreNotDivided", xml(with(full_theme(0.5), "CloseButton", "Color", color(255, 0, 0, 1))), std::nullopt,
     [](const Window& w) { EXPECT_EQ(w.part("closeButton").background_color, (Rgba{255, 0, 0, 1})); }},
    {"DarkModeInTheDefaultFileExchangesTheThemeFilesColours", xml(full_theme(0.5)),
     xml(with_dark_mode(full_theme(0.25), true)),
     [](const Window& w) {
         // The flag is read from the default file while the colours come from the theme file: bar
         // (0.5, 0.5, 0.5) and label (0.5, 0.9, 0.9) change places. Red 0.25 would mean the
         // default file's colours were used.
         EXPECT_EQ(w.part("titleBar").background_color, (Rgba{0.5, 0.9, 0.9, 1})) << "TitleLabel.Color";
         EXPECT_EQ(w.part("titleLabel").text_color, (Rgba{0.5, 0.5, 0.5, 1})) << "TitleBar.Color";
         EXPECT_TRUE(send<BOOL>(objc_getClass("FWWindowView"), "isDarkMode"_sel));
     }},
    {"DarkModeInTheThemeFileOnlyIsIgnored", xml(with_dark_mode(full_theme(0.5), true)), xml(full_theme(0.25)),
     [](const Window& w) {
         EXPECT_EQ(w.part("titleBar").background_color, (Rgba{0.5, 0.5, 0.5, 1}));
         EXPECT_FALSE(send<BOOL>(objc_getClass("FWWindowView"), "isDarkMode"_sel));
     }},
    {"TitleBarWidthHasNoEffect", xml(with(full_theme(0.5), "TitleBar", "Frame", frame(7, 9, 300, 30))), std::nullopt,
     [](const Window& w) {
         // Built 100 wide, the bar then follows the window's width (195 here).
         EXPECT_EQ(w.part("titleBar").frame, CGRectMake(0, 0, 195, 30));
     }},
    {"AMissingRightAnchorHoldsToTheLeft", xml(with(full_theme(0.5), "StretchButton", "RightAnchor", std::nullopt)),
     std::nullopt,
     [](const Window& w) {
         // Without the flag the handle keeps its x of 10 * 4 = 40 while the bar widens from 100 to
         // 195. Mask 9 has the flexible left margin (1) instead of the right one, so the maximise
         // button takes up the whole 95.
         EXPECT_EQ(w.part("sizeChanger").autoresizing_mask, 12u);
         EXPECT_EQ(w.part("sizeChanger").frame, CGRectMake(40, 2, 16, 16));
         EXPECT_EQ(w.part("maxButton").autoresizing_mask, 9u);
         EXPECT_EQ(w.part("maxButton").frame, CGRectMake(30 + 95, 2, 16, 16)) << "a right-anchored button moved";
     }},
    {"FontSizeElsewhereIsIgnored", xml(with(with(full_theme(0.5), "CloseButton", "FontSize", num(40)), "TitleLabel",
                                            "FontSize", std::nullopt)),
     std::nullopt, [](const Window& w) { EXPECT_EQ(w.part("titleLabel").font_size, 0); }},
    {"AnEmptyRootIsATheme", xml({}), xml(with_dark_mode(full_theme(0.25), true)),
     [](const Window& w) {
         // An empty dictionary still counts as a theme that was read. Had the default file stepped
         // in, the button's red would be 2.25 and the bar 24 high.
         EXPECT_EQ(w.part("minButton").background_color, (Rgba{0, 0, 0, 0}));
         EXPECT_EQ(w.part("titleBar").frame.size.height, 0);
     }},
    // A group that is not a dictionary reads as missing rather than being messaged
    // as one; values of another kind go through the platform's conversions.
    {"ValuesOfAnotherKindDoNotCrash",
     xml(with(with(full_theme(0.5), "CloseButton", "Color", plist::Value::string("red")), "MinButton", "CornerRadius",
              plist::Value::array({num(3)}))),
     std::nullopt,
     [](const Window& w) {
         EXPECT_EQ(w.part("closeButton").background_color, (Rgba{0, 0, 0, 0}));
         EXPECT_EQ(w.part("minButton").corner_radius, 0);
         EXPECT_EQ(w.part("maxButton").corner_radius, 3);
     }},
};

INSTANTIATE_TEST_SUITE_P(Theme, ThemeFiles, ::testing::ValuesIn(theme_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class NonFiniteTheme : public ::testing::TestWithParam<OsRow> {};

}  // namespace

// The theme is the user's file: NaN or an infinity where a number belongs reads as
// missing (0.0), like a value of another kind, and the first window opens.
TEST_P(NonFiniteTheme, NumbersReadAsMissing) {
    const double nan = std::nan(""), inf = INFINITY;
    plist::Dictionary theme = full_theme(0.5);
    // Each step spoils a single number in a different element, so a zero found later can be traced
    // to one input, and the untouched numbers beside it must survive.
    theme = with(theme, "TitleBar", "Frame", frame(0, 0, 100, nan));
    theme = with(theme, "CloseButton", "Frame", frame(inf, 2, 16, 16));
    theme = with(theme, "MinButton", "CornerRadius", num(-inf));
    theme = with(theme, "StretchButton", "Frame", frame(40, 2, nan, 16));
    theme = with(theme, "TitleLabel", "FontSize", num(inf));
    theme = with(theme, "MaxButton", "Color", color(nan, 0.1, 0.2, 1));
    DeviceSetup setup = row_setup(GetParam());
    setup.files[theme_file] = xml(theme);
    boot(setup);
    Window w{open_from_switcher("com.example.notes")};
    ASSERT_NE(w.view, nil);
    EXPECT_EQ(frame_of(w.view), CGRectMake(0, 100, 195, 422)) << "half the scene and no title bar";
    EXPECT_EQ(w.part("titleBar").frame.size.height, 0);
    // Only the infinite x turns to 0; y, width and height keep their values. The colour of the
    // maximise button below is likewise repaired one component at a time.
    EXPECT_EQ(w.part("closeButton").frame, CGRectMake(0, 2, 16, 16));
    EXPECT_EQ(w.part("minButton").corner_radius, 0);
    EXPECT_EQ(w.part("sizeChanger").frame.size.width, 0);
    EXPECT_EQ(w.part("titleLabel").font_size, 0);
    EXPECT_EQ(w.part("maxButton").background_color, (Rgba{0, 0.1, 0.2, 1}));
}

INSTANTIATE_TEST_SUITE_P(Rows, NonFiniteTheme, ::testing::ValuesIn(os_rows()), os_row_test_name);
