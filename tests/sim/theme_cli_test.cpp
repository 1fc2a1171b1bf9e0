// `vantric-sim theme check` and `theme preview` seen from outside: a small theme
// file per problem with the message it gives, none for the installed default
// theme, the exit statuses, and the default theme's preview at a few pixels.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "render/frame.h"
#include "sim_process.h"

namespace {

using SimTheme = sim_test::SimProcess;

// The default theme's values, as XML entries, to vary one thing at a time.
std::string button(const char* name, double x, bool right, const std::string& extra = "") {
    // Builds an opaque red button of 16 by 16 points at y = 5. The x is cut to a whole number, and
    // extra is raw XML added at the end of the element's dictionary. The exact text matters,
    // because the cases below search for pieces of it.
    return "<key>" + std::string(name) +
           "</key><dict><key>Color</key><dict><key>Red</key><real>1</real><key>Green</key><real>0</real>"
           "<key>Blue</key><real>0</real><key>Alpha</key><real>1</real></dict>"
           "<key>Frame</key><dict><key>X</key><integer>" + std::to_string(static_cast<int>(x)) +
           "</integer><key>Y</key><integer>5</integer><key>Width</key><integer>16</integer>"
           "<key>Height</key><integer>16</integer></dict><key>CornerRadius</key><integer>8</integer>"
           "<key>RightAnchor</key>" + (right ? "<true/>" : "<false/>") + extra + "</dict>";
}
const std::string s_bar =
    "<key>TitleBar</key><dict><key>Color</key><dict><key>Red</key><real>0.9</real><key>Green</key><real>0.9</real>"
    "<key>Blue</key><real>0.9</real><key>Alpha</key><real>1</real></dict><key>Frame</key><dict><key>Height</key>"
    "<integer>26</integer></dict></dict>";
// The title spans 24 to 40, between the close button, which ends at 21, and the minimise button,
// which begins at 42.
const std::string s_label =
    "<key>TitleLabel</key><dict><key>Color</key><dict><key>Red</key><real>0</real><key>Green</key><real>0</real>"
    "<key>Blue</key><real>0</real><key>Alpha</key><real>1</real></dict><key>FontSize</key><integer>13</integer>"
    "<key>Frame</key><dict><key>X</key><integer>24</integer><key>Y</key><integer>0</integer><key>Width</key>"
    "<integer>16</integer><key>Height</key><integer>26</integer></dict></dict>";

std::string plist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

// A clean theme with one part replaced.
std::string theme(const std::string& close = button("CloseButton", 5, false), const std::string& bar = s_bar,
                  const std::string& label = s_label, const std::string& more = "") {
    // With the default arguments nothing overlaps in the 100-point bar: the close button covers 5
    // to 21 and the right-anchored ones 42 to 58, 61 to 77 and 80 to 96. A case that changes one
    // part therefore gets its message from that change.
    return plist(close + button("MinButton", 42, true) + button("MaxButton", 61, true) +
                 button("StretchButton", 80, true) + bar + label + more);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Replaces the first occurrence only, so a pattern shared by all the buttons changes the close
    // button, which is written first. The pattern must occur: otherwise find gives npos and
    // replace throws std::out_of_range, which fails the test instead of checking an unchanged
    // theme.
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST_F(SimTheme, EachProblemGivesItsMessage) {
    struct Case {
        const char* what;
        std::string file;
        // Holds the start of the expected line after the file name, so a long message may be cut
        // short here.
        std::string path_and_message;  // "" for a clean file
    };
    const std::string clean = theme();
    // The geometry cases rest on a bar 100 points wide. At x = 90 the close button reaches 106,
    // outside it. At 50 it covers 50 to 66 and meets the minimise button's 42 to 58, but in a
    // 195-point window that button moves right by 95 and the two part. Right-anchored at 70 it
    // meets the maximise button's 61 to 77 at both widths, because they move together.
    const Case cases[] = {
        {"clean", clean, ""},
        {"not a dictionary", "<plist><array/></plist>",
         "cannot be read as a dictionary (its root is an array, not a dictionary): the default theme file would be used"},
        {"no property list", "hello", "cannot be read as a dictionary (not a property list"},
        {"unknown element", replaced(clean, "<key>MaxButton</key>", "<key>MaxButon</key>"),
         "MaxButon: `MaxButon`: did you mean `MaxButton`?"},
        {"unknown key", replaced(clean, "<key>TitleLabel</key><dict><key>Color</key>", "<key>TitleLabel</key><dict><key>Colour</key>"),
         "TitleLabel.Colour: `Colour`: did you mean `Color`?"},
        {"case of a component", replaced(clean, "<key>Red</key><real>0.9</real>", "<key>red</key><real>0.9</real>"),
         "TitleBar.Color.red: `red`: did you mean `Red`?"},
        {"a key never read", replaced(clean, s_bar, replaced(s_bar, "<key>Frame</key>", "<key>Shadow</key><true/><key>Frame</key>")),
         "TitleBar.Shadow: unknown key `Shadow`: it is never read"},
        {"text for a number", replaced(clean, "<key>FontSize</key><integer>13</integer>", "<key>FontSize</key><string>big</string>"),
         "TitleLabel.FontSize: is a text, not a number: read as 0"},
        {"a number's text", replaced(clean, "<key>FontSize</key><integer>13</integer>", "<key>FontSize</key><string>13</string>"),
         "TitleLabel.FontSize: is a text, not a number: read as 13"},
        {"array for a Boolean", replaced(clean, "<key>RightAnchor</key><false/>", "<key>RightAnchor</key><array/>"),
         "CloseButton.RightAnchor: is an array, not a Boolean: read as false"},
        {"group of another kind", replaced(clean, s_bar, "<key>TitleBar</key><dict><key>Color</key><integer>1</integer><key>Frame</key><dict><key>Height</key><integer>26</integer></dict></dict>"),
         "TitleBar.Color: is a number, not a dictionary: the title bar is transparent (0, 0, 0, 0)"},
        {"0-255 colour", replaced(clean, "<key>Red</key><real>0.9</real>", "<key>Red</key><integer>230</integer>"),
         "TitleBar.Color.Red: is 230, above 1: components run from 0 to 1 and are used unchanged (written 0-255?"},
        {"negative", replaced(clean, "<key>CornerRadius</key><integer>8</integer>", "<key>CornerRadius</key><integer>-8</integer>"),
         "CloseButton.CornerRadius: is negative (-8)"},
        {"not finite", replaced(clean, "<key>FontSize</key><integer>13</integer>", "<key>FontSize</key><real>nan</real>"),
         "TitleLabel.FontSize: is nan, not a finite number: read as missing (0)"},
        {"bar width", replaced(clean, "<key>Height</key><integer>26</integer></dict></dict><key>TitleLabel",
                               "<key>Width</key><integer>300</integer><key>Height</key><integer>26</integer></dict></dict><key>TitleLabel"),
         "TitleBar.Frame.Width: has no effect: the title bar is built at (0, 0), 100 points wide"},
        {"darkmode in the theme file", theme(button("CloseButton", 5, false), s_bar, s_label, "<key>darkmode</key><true/>"),
         "darkmode: has no effect in the theme file: dark mode is read from the default theme file only"},
        {"FontSize under a button", theme(button("CloseButton", 5, false, "<key>FontSize</key><integer>9</integer>")),
         "CloseButton.FontSize: has no effect: the close button reads no FontSize"},
        {"RightAnchor on the label", theme(button("CloseButton", 5, false), s_bar, replaced(s_label, "<key>FontSize</key>", "<key>RightAnchor</key><true/><key>FontSize</key>")),
         "TitleLabel.RightAnchor: has no effect: the title reads no RightAnchor"},
        {"missing colour", replaced(clean, "<key>Alpha</key><real>1</real></dict><key>FontSize</key>", "</dict><key>FontSize</key>"),
         "TitleLabel.Color.Alpha: missing: Alpha reads as 0, so the title is transparent"},
        {"missing height", replaced(clean, "<key>Frame</key><dict><key>Height</key><integer>26</integer></dict>", "<key>Frame</key><dict/>"),
         "TitleBar.Frame.Height: missing: reads as 0, so the title bar has no height and windows show no title bar"},
        {"missing font size", replaced(clean, "<key>FontSize</key><integer>13</integer>", ""),
         "TitleLabel.FontSize: missing: the title is drawn at size 0, so it cannot be seen"},
        {"missing element", plist(button("CloseButton", 5, false) + button("MinButton", 42, true) + button("MaxButton", 61, true) + s_bar + s_label),
         "StretchButton: missing: the stretch handle is transparent and has no size"},
        {"outside the bar", theme(button("CloseButton", 90, false)),
         "CloseButton.Frame: (90, 5, 16, 16) reaches outside the title bar (100 x 26): the part outside takes no touches"},
        {"overlap at the design width", theme(button("CloseButton", 50, false)),
         "CloseButton.Frame: the close button and the minimise button (`MinButton`) overlap in the bar at its design width "
         "(100 points): only the minimise button, drawn above, takes touches where they meet"},
        {"overlap at both widths", theme(button("CloseButton", 70, true)),
         "CloseButton.Frame: the close button and the maximise button (`MaxButton`) overlap in the bar at its design width "
         "(100 points) and in a window 195 points wide"},
        {"a label over a button",
         theme(button("CloseButton", 5, false), s_bar,
               replaced(replaced(s_label, "<integer>24</integer>", "<integer>0</integer>"), "<integer>16</integer>", "<integer>30</integer>")),
         "CloseButton.Frame: the close button and the title (`TitleLabel`) overlap in a window 195 points wide: the title is drawn over the close button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file name is overwritten for each case, so the expected prefix stays the same.
        write("theme.plist", c.file);
        sim_test::Outcome check = sim({"theme", "check", "theme.plist"});
        if (c.path_and_message.empty()) {
            EXPECT_EQ(check.status, 0);
            // A clean theme must give exactly this one line, so a needless warning fails the case
            // as well.
            EXPECT_EQ(check.out, "theme.plist: no problems\n");
            continue;
        }
        EXPECT_EQ(check.status, 1) << check.out;
        // Looks for the expected message anywhere in the output, since one change may bring
        // further problems with it.
        EXPECT_NE(check.out.find("theme.plist: " + c.path_and_message), std::string::npos) << check.out;
        EXPECT_EQ(check.out.find("problem") != std::string::npos, true);
    }
}

TEST_F(SimTheme, TheInstalledDefaultThemeIsCleanAndJsonListsProblems) {
    sim_test::Outcome installed = sim({"theme", "check", VANTRIC_DEFAULT_THEME_FILE});
    EXPECT_EQ(installed.status, 0) << installed.out;
    EXPECT_NE(installed.out.find(": no problems\n"), std::string::npos);

    // Under another name it is a theme file, where darkmode has no effect.
    write("copy.plist", sim_test::read_file(VANTRIC_DEFAULT_THEME_FILE));
    // The same bytes give two results: the role the file is checked in decides, and --default sets
    // that role for a file under another name.
    EXPECT_EQ(sim({"theme", "check", "copy.plist"}).status, 1);
    EXPECT_EQ(sim({"theme", "check", "copy.plist", "--default"}).status, 0);

    write("bad.plist", replaced(theme(), "<key>Red</key><real>0.9</real>", "<key>Red</key><integer>230</integer>"));
    sim_test::Outcome json = sim({"theme", "check", "bad.plist", "--json"});
    EXPECT_EQ(json.status, 1);
    // The parse throws unless the whole of standard output is one JSON value, so stray text around
    // the report fails the test.
    nlohmann::json report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["file"], "bad.plist");
    EXPECT_EQ(report["role"], "theme");
    EXPECT_EQ(report["readable"], true);
    // One planted fault must give one problem. It is asserted because the next lines index the
    // first entry.
    ASSERT_EQ(report["problems"].size(), 1u);
    EXPECT_EQ(report["problems"][0]["path"], "TitleBar.Color.Red");
    EXPECT_EQ(report["problems"][0]["kind"], "range");

    sim_test::Outcome missing = sim({"theme", "check", "none.plist", "--json"});
    // A file that cannot be read is a finding about the theme, reported as JSON with status 1, and
    // not a usage error.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(nlohmann::json::parse(missing.out)["problems"][0]["kind"], "unreadable");
    // In turn: no subcommand, an unknown one, no file, an option that belongs to preview, and a
    // preview without --out. The first entry spells out its type because the list's element type
    // is deduced from it.
    for (const std::vector<std::string>& usage :
         {std::vector<std::string>{"theme"}, {"theme", "lint", "a"}, {"theme", "check"}, {"theme", "check", "a", "--out", "d"},
          {"theme", "preview", "a"}}) {
        sim_test::Outcome bad = sim(usage);
        EXPECT_EQ(bad.status, 2) << testing::PrintToString(usage);
        EXPECT_NE(bad.err.find("see vantric-sim theme --help"), std::string::npos) << bad.err;
    }
}

TEST_F(SimTheme, ThePreviewOfTheDefaultThemeShowsItsWindows) {
    sim_test::Outcome preview = sim({"theme", "preview", VANTRIC_DEFAULT_THEME_FILE, "--out", "sheet"});
    ASSERT_EQ(preview.status, 0) << preview.err;
    // The program prints the picture's path and nothing else, starting with the folder as it was
    // given to --out.
    EXPECT_EQ(preview.out, "sheet/theme-preview.png\n");
    std::optional<render::Frame> sheet = render::Frame::read_png((m_dir / "sheet/theme-preview.png").string());
    // Asserted because the checks below dereference the picture.
    ASSERT_TRUE(sheet);
    // The first tile (phone, first frame) begins after the margin, title and row
    // label (32, 136 px); the window at the screen's left edge has no margin on
    // that side and 10 points (20 px) above. At 2 px a point, the default theme's
    // colours.
    auto near = [](render::Pixel p, int r, int g, int b) {
        return std::abs(p.red - r) <= 3 && std::abs(p.green - g) <= 3 && std::abs(p.blue - b) <= 3;
    };
    // The window's top left corner in pixels: 32 + 60 + 44 gives the tile's top at 136, and the 20
    // pixels above the window bring y0 to 156. A change in the sheet's layout has to be followed
    // here.
    const int x0 = 32, y0 = 32 + 60 + 44 + 20;
    EXPECT_TRUE(near(sheet->pixel(x0 + 2 * 50, y0 + 2 * 2), 237, 237, 242)) << "the light title bar";
    EXPECT_TRUE(near(sheet->pixel(x0 + 2 * 13, y0 + 2 * 13), 245, 92, 84)) << "the close button's red";
    // The handle is anchored to the right. Its x of 80 is meant for a bar of 100 points, and in a
    // window 195 wide it moves by the 95 points of difference; 8 more reach its middle, so the
    // pixel is 32 + 2 * 183 = 398.
    EXPECT_TRUE(near(sheet->pixel(x0 + 2 * (80 + 95 + 8), y0 + 2 * 13), 84, 140, 245)) << "the stretch handle's blue";
    // The phone's dark-mode row: the title bar takes the title's colour.
    const int dark_row = y0 + 2 * (180 + 20) + 36 + 24 + 44;
    EXPECT_TRUE(near(sheet->pixel(x0 + 2 * 50, dark_row + 2 * 2), 28, 28, 33)) << "the dark title bar";
}

}  // namespace
