// `vantric-sim matrix` and `vantric-sim test` seen from outside: one scenario on
// several systems (the table, matrix.json, the state and pictures of each part, the
// contact sheets), and a folder of scenarios with the counts, the exit status and a
// JUnit report the common format's schema accepts.

#include <cairo.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdint>
#include <optional>

#include "json/json_reader.h"
#include "sim_process.h"

namespace {

using namespace sim_test;
using Json = sim::json::Value;

// Adds reading of the program's JSON output to SimProcess. The tests here work from outside: they
// write scenario files, run the command, then judge its exit status, its printed text and the
// files it leaves under m_dir.
class SimSuite : public SimProcess {
protected:
    // A file that does not parse is recorded as a failure without stopping the test, and the
    // caller gets a default-constructed value. Tests therefore assert the size of an array before
    // they index into it.
    Json read_json(const fs::path& path) {
        auto parsed = sim::json::parse(read_file(path));
        EXPECT_TRUE(parsed.value) << path << ": " << parsed.error;
        return parsed.value ? *parsed.value : Json();
    }
};

// Opening Notes from the switcher on a phone, then closing it: the add-on's rows
// decide the road (from 13 the long press dismisses the switcher; from 14 closing
// invalidates the app's hosting container).
constexpr const char* s_switcher_scenario = R"(os 15.0
app com.example.notes "Notes" running
boot
step "Open Notes from the switcher"
switcher
longpress-card com.example.notes
wait 0.3
expect windows.length == 1
expect switcher.visible == false
step "Close it"
button 0 close
wait 0.1
expect windows.length == 0
)";

// The result points into the part's own array, so it is valid only while that JSON value lives.
// Paths are compared whole: asking for "switcher" does not find "switcher.visible". Null means
// that no difference has this path, and the callers assert against it before dereferencing.
const Json* difference_at(const Json& part, const std::string& path) {
    for (const Json& difference : part["differences"])
        if (difference["path"] == path) return &difference;
    return nullptr;
}

// The systems of each value of a difference, as "12.5 phone=true; 13.7 phone,...".
std::string grouped(const Json& difference) {
    // Groups are joined by "; " and the systems inside a group by ",", in the order the JSON has
    // them, so comparing the resulting text also checks the order.
    std::string words;
    for (const Json& group : difference["values"]) {
        if (!words.empty()) words += "; ";
        for (std::size_t i = 0; i < group["systems"].size(); ++i)
            words += (i ? "," : "") + group["systems"][i].get<std::string>();
        // A group marked none prints the bare word, which keeps a value that is absent apart from
        // one that is a JSON null. Other values go through dump(), so texts keep their quotes.
        words += "=" + (group["none"].get<bool>() ? std::string("none") : group["value"].dump());
    }
    return words;
}

TEST_F(SimSuite, TheSwitcherOnEverySystemOpensAWindowWhereTheAddOnsRowsSay) {
    write("switcher.scenario", s_switcher_scenario);
    Outcome matrix = sim({"matrix", "switcher.scenario", "--os", "12.5,13.7,14.8,15.0", "--idiom", "phone", "--out", "m",
                          "--jobs", "2"});
    // 12.5 has none of the gated rows: the switcher stays open, its expectation fails.
    EXPECT_EQ(matrix.status, 1) << matrix.err;
    EXPECT_NE(matrix.out.find("  9  expect switcher.visible == false  fail true  pass false  pass false  pass false"),
              std::string::npos)
        << matrix.out;
    EXPECT_NE(matrix.out.find("3 passed, 1 failed"), std::string::npos) << matrix.out;

    Json table = read_json(m_dir / "m" / "matrix.json");
    // An assertion, because the loop below indexes four entries.
    ASSERT_EQ(table["systems"].size(), 4u);
    const char* outcomes[] = {"fail", "pass", "pass", "pass"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(table["systems"][i]["outcome"], outcomes[i]) << i;
    // The window is there on 13.7, 14.8 and 15.0 (and on 12.5, beside the switcher).
    for (const Json& row : table["rows"]) {
        if (row["label"] != "8  expect windows.length == 1") continue;
        for (const Json& cell : row["cells"]) EXPECT_EQ(cell["result"], "pass");
    }
    for (const char* system : {"13.7-phone", "14.8-phone", "15.0-phone"}) {
        // 01.json is the state at the end of the first step, while the window is still open. The
        // second step closes it, so a later state could not be used for this check.
        Json state = read_json(m_dir / "m" / system / "parts" / "01.json");
        ASSERT_EQ(state["windows"].size(), 1u) << system;
        EXPECT_EQ(state["windows"][0]["title"], "Notes");
    }
    // The scenario has two step lines and gets two parts. The boot before the first step makes no
    // part of its own, so index 0 is the opening and index 1 the closing.
    ASSERT_EQ(table["parts"].size(), 2u);
    const Json* visible = difference_at(table["parts"][0], "switcher.visible");
    ASSERT_TRUE(visible);
    EXPECT_EQ(grouped(*visible), "12.5 phone=true; 13.7 phone,14.8 phone,15.0 phone=false");
    const Json* invalidations = difference_at(table["parts"][1], "invalidations");
    ASSERT_TRUE(invalidations);
    // Here 13.7 sides with 12.5, whereas for switcher.visible it sided with 14.8 and 15.0. The two
    // groupings together show that the two behaviours change at different versions.
    EXPECT_EQ(grouped(*invalidations),
              R"(12.5 phone,13.7 phone=[]; 14.8 phone,15.0 phone=["sceneID:com.example.notes-default"])");
    // The table lists the differences as paths, with os and clock left out.
    EXPECT_NE(matrix.out.find("  switcher.visible: 12.5 phone true; 13.7 phone, 14.8 phone, 15.0 phone false\n"),
              std::string::npos)
        << matrix.out;
    // The leading spaces belong to the search: a listed difference is indented by two spaces and
    // followed by a colon, so the word elsewhere in the output does not match.
    EXPECT_EQ(matrix.out.find("  clock:"), std::string::npos);
    EXPECT_EQ(matrix.out.find("  os:"), std::string::npos);
}

// Owns its cairo surface and releases it on destruction. Pass it by reference: a copy would hold
// the same pointer and destroy it a second time. Fill each one once, since read_png overwrites the
// pointer without releasing an earlier surface.
struct Picture {
    cairo_surface_t* surface = nullptr;
    ~Picture() {
        if (surface) cairo_surface_destroy(surface);
    }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // The stride counts bytes, so the row offset is added to the byte pointer before the cast; x
    // then counts whole pixels of four bytes. With a stride of 780, the pixel (3, 2) lies at byte
    // 1560 + 12. Nothing checks the range, so callers must stay inside the picture.
    std::uint32_t at(int x, int y) const {
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                      y * cairo_image_surface_get_stride(surface))[x];
    }
};

bool read_png(const fs::path& path, Picture& picture) {
    // On failure cairo returns a surface in an error state, not null. It is stored before the
    // status is looked at, so the destructor releases it in both cases.
    picture.surface = cairo_image_surface_create_from_png(path.c_str());
    return cairo_surface_status(picture.surface) == CAIRO_STATUS_SUCCESS;
}

// Compares the whole tile with the area of the sheet that starts at (x, y) and stops at the first
// pixel that differs. The area must lie inside the sheet. Called on two tiles at (0, 0) it
// compares the tiles themselves, which needs the first to be at least as large as the second.
bool same_at(const Picture& sheet, const Picture& tile, int x, int y) {
    for (int ty = 0; ty < tile.height(); ++ty)
        for (int tx = 0; tx < tile.width(); ++tx)
            if (sheet.at(x + tx, y + ty) != tile.at(tx, ty)) return false;
    return true;
}

// Where the tile's pixels stand in the sheet, pixel for pixel, right of `after`.
std::optional<std::pair<int, int>> find_in(const Picture& sheet, const Picture& tile, int after) {
    // Both limits are inclusive, so a tile flush with the bottom or right edge is still found: in
    // a sheet 700 wide, a tile of 195 is tried up to x = 505. A tile larger than the sheet gives
    // no positions and so nullopt. The two top corner pixels are compared first, which rejects
    // most places without the full comparison.
    for (int y = 0; y + tile.height() <= sheet.height(); ++y)
        for (int x = after + 1; x + tile.width() <= sheet.width(); ++x)
            if (sheet.at(x, y) == tile.at(0, 0) && sheet.at(x + tile.width() - 1, y) == tile.at(tile.width() - 1, 0) &&
                same_at(sheet, tile, x, y))
                return std::pair{x, y};
    return std::nullopt;
}

// A difference planted in one system (12.5 keeps the switcher open where later
// systems show the window alone) shows in the table, in matrix.json and on the
// contact sheet, where each system's picture stands side by side in column order.
TEST_F(SimSuite, APlantedDifferenceShowsInTheTableTheJsonAndTheContactSheet) {
    write("switcher.scenario", s_switcher_scenario);
    Outcome matrix = sim({"matrix", "switcher.scenario", "--os", "12.5,15.0,16.2", "--idiom", "phone", "--out", "m"});
    EXPECT_EQ(matrix.status, 1) << matrix.err;
    EXPECT_NE(matrix.out.find("fail true  pass false  pass false"), std::string::npos) << matrix.out;
    Json table = read_json(m_dir / "m" / "matrix.json");
    const Json* visible = difference_at(table["parts"][0], "switcher.visible");
    ASSERT_TRUE(visible);
    EXPECT_EQ(grouped(*visible), "12.5 phone=true; 15.0 phone,16.2 phone=false");
    ASSERT_TRUE(table["parts"][0]["sheet"].is_string()) << matrix.err;
    // The name is the part's number in two digits and the step's title in lower case with hyphens
    // for spaces, so renaming the first step in s_switcher_scenario changes this path.
    EXPECT_EQ(table["parts"][0]["sheet"], "sheets/01-open-notes-from-the-switcher.png");

    Picture sheet;
    ASSERT_TRUE(read_png(m_dir / "m" / "sheets" / "01-open-notes-from-the-switcher.png", sheet));
    // Kept outside the loop because the pictures are compared with each other once all three have
    // been located.
    Picture tiles[3];
    // The search starts at after + 1, so -1 lets the first one begin at column 0. The later values
    // matter too: 15.0 and 16.2 have the same picture, and without this bound the search for 16.2
    // would stop at 15.0's place again.
    int last_x = -1;
    for (int i = 0; i < 3; ++i) {
        const char* system = i == 0 ? "12.5-phone" : i == 1 ? "15.0-phone" : "16.2-phone";
        SCOPED_TRACE(system);
        ASSERT_TRUE(read_png(m_dir / "m" / system / "parts" / "01.png", tiles[i]));
        EXPECT_EQ(tiles[i].width(), 195);  // 390 points at the default scale of 0.5
        // In column order: each right of the one before.
        auto found = find_in(sheet, tiles[i], last_x);
        ASSERT_TRUE(found) << "the system's picture is not on the sheet";
        last_x = found->first;
    }
    // 12.5's picture is not 15.0's (the switcher), so the sheet shows it; 15.0 and
    // 16.2, alike in state, are alike in picture.
    EXPECT_FALSE(same_at(tiles[0], tiles[1], 0, 0));
    EXPECT_TRUE(same_at(tiles[1], tiles[2], 0, 0));
}

TEST_F(SimSuite, OnlyLinesLeaveSystemsOut) {
    write("late.scenario", "only os>=15 idiom=phone\nos 13.7\nboot\nexpect windows.length == 0\n");
    // No --idiom is given, so three versions on phone and pad make six systems. os>=15 drops both
    // 13.7 systems and idiom=phone drops the pads of 15.0 and 16.2, which leaves two to run and
    // four skipped.
    Outcome matrix = sim({"matrix", "late.scenario", "--os", "13.7,15.0,16.2"});
    // Skipped systems do not count as failures, so the status is 0 when those that ran have
    // passed.
    EXPECT_EQ(matrix.status, 0) << matrix.err;
    EXPECT_NE(matrix.out.find("late.scenario on 2 systems"), std::string::npos) << matrix.out;
    EXPECT_NE(matrix.out.find("not run on 13.7 phone: only os>=15\n"), std::string::npos) << matrix.out;
    EXPECT_NE(matrix.out.find("not run on 15.0 pad: only idiom=phone\n"), std::string::npos) << matrix.out;
    EXPECT_NE(matrix.out.find("2 passed, 0 failed, 4 skipped"), std::string::npos) << matrix.out;
    // `run` on its own system (13.7) does not run it, and says so.
    Outcome run = sim({"run", "late.scenario"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "late.scenario: not run: only os>=15 (this device: 13.7 phone)\n");
}

// Returns an empty text for a report the schema accepts, otherwise the reason, so that a failed
// EXPECT_EQ against "" prints it.
std::string schema_problems(const fs::path& report) {
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(VANTRIC_JUNIT_XSD);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The parser context is no longer needed once the schema is built. Freeing it before the null
    // check keeps the early return from leaking it.
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) return "the schema does not parse";
    std::string problems;
    xmlDocPtr doc = xmlReadFile(report.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc) {
        problems = "the report is not well-formed XML";
    } else {
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
        // The validator returns 0 for a valid document, a positive code for an invalid one and a
        // negative one for an internal error; testing for non-zero catches both kinds.
        if (xmlSchemaValidateDoc(valid, doc) != 0) problems = "the report does not follow the schema";
        xmlSchemaFreeValidCtxt(valid);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(schema);
    return problems;
}

// A folder with one scenario for each way a run can end here: a pass, a failed expectation, a skip
// in a subfolder and a line that does not parse. The text file must not be counted at all.
class SimTestFolder : public SimSuite {
protected:
    void SetUp() override {
        // The base set-up goes first, as the lines after it build on m_dir.
        SimSuite::SetUp();
        fs::create_directories(m_dir / "suite" / "more");
        write("suite/a_pass.scenario", "boot\nexpect windows.length == 0\n");
        write("suite/b_fail.scenario", "os 13.7\nboot\nexpect windows.length == 1\n");
        // Its own os line, 13.7, does not meet its only line, so a run without --matrix skips it.
        write("suite/more/c_skip.scenario", "only os>=16\nos 13.7\nboot\n");
        write("suite/d_bad.scenario", "boot\njump 1 2\n");
        write("suite/notes.txt", "not a scenario\n");
    }
};

TEST_F(SimTestFolder, AFolderWithAFailingScenarioCountsExitsOneAndWritesJunit) {
    Outcome test = sim({"test", "suite", "--junit", "report.xml", "--jobs", "3"});
    // The unknown command in d_bad counts as a failed scenario. It gives status 1, not the status
    // 2 of a bad command line, and the other scenarios still run.
    EXPECT_EQ(test.status, 1) << test.err;
    EXPECT_NE(test.out.find("pass     suite/a_pass.scenario  ("), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("fail     suite/b_fail.scenario:3: expect windows.length == 1: got 0  ("), std::string::npos)
        << test.out;
    EXPECT_NE(test.out.find("fail     suite/d_bad.scenario:2: unknown command \"jump\"\n"), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("skipped  suite/more/c_skip.scenario: only os>=16 (its system: 13.7 phone)\n"), std::string::npos)
        << test.out;
    // In order, and the closing count last.
    EXPECT_LT(test.out.find("a_pass"), test.out.find("b_fail"));
    EXPECT_LT(test.out.find("b_fail"), test.out.find("d_bad"));
    // This pair shows that the order goes by path: "d_bad" comes before "more/c_skip", although by
    // bare file name c_skip would come first.
    EXPECT_LT(test.out.find("d_bad"), test.out.find("more/c_skip"));
    EXPECT_TRUE(test.out.ends_with("\n1 passed, 2 failed, 1 skipped\n")) << test.out;

    EXPECT_EQ(schema_problems(m_dir / "report.xml"), "");
    const std::string xml = read_file(m_dir / "report.xml");
    // The skipped scenario is included in the four tests, and the one that does not parse is among
    // the failures, not the errors.
    EXPECT_NE(xml.find(R"(tests="4" failures="2" errors="0" skipped="1")"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(<testcase name="b_fail" classname="suite" file="suite/b_fail.scenario")"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(<failure message="suite/b_fail.scenario:3: expect windows.length == 1: got 0" type="failure">)"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find(R"(<testcase name="more/c_skip")"), std::string::npos) << xml;
}

// Two scenarios on two systems make four runs. After boot there are no windows on either, so
// a_pass passes twice and b_fail fails twice. The matrix replaces b_fail's own os line, which is
// why it also runs on 15.0.
TEST_F(SimTestFolder, WithMatrixEachScenarioRunsOnEverySystem) {
    Outcome test = sim({"test", "suite/a_pass.scenario", "suite/b_fail.scenario", "--matrix", "--os", "13.7,15.0", "--idiom",
                        "phone", "--junit", "report.xml", "--out", "runs"});
    EXPECT_EQ(test.status, 1) << test.err;
    EXPECT_NE(test.out.find("pass     suite/a_pass.scenario [13.7 phone]"), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("pass     suite/a_pass.scenario [15.0 phone]"), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("fail     suite/b_fail.scenario:3: expect windows.length == 1: got 0  [15.0 phone]"),
              std::string::npos)
        << test.out;
    EXPECT_TRUE(test.out.ends_with("\n2 passed, 2 failed\n")) << test.out;
    EXPECT_EQ(schema_problems(m_dir / "report.xml"), "");
    const std::string xml = read_file(m_dir / "report.xml");
    // With --matrix the report is arranged differently: each scenario becomes a suite and each
    // system a case in it, with the path written with a dot in the classname.
    EXPECT_NE(xml.find(R"(<testsuite name="suite/b_fail.scenario" tests="2" failures="2")"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(<testcase name="13.7 phone" classname="suite.b_fail")"), std::string::npos) << xml;
    // Each run's files stay under --out.
    EXPECT_TRUE(fs::exists(m_dir / "runs" / "b_fail" / "15.0-phone" / "stderr.txt"));
}

TEST_F(SimSuite, BadCommandLinesOfMatrixAndTest) {
    // The file exists and is a valid scenario, so the cases that name it can fail on their options
    // alone.
    write("x.scenario", "boot\n");
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"matrix", "x.scenario", "--os", "15"}, "vantric-sim matrix: --os: bad OS version \"15\" (major.minor, e.g. 14.8)"},
        {{"matrix", "x.scenario", "--idiom", "watch"}, "vantric-sim matrix: --idiom: unknown idiom \"watch\" (phone or pad)"},
        {{"matrix", "x.scenario", "--jobs", "0"}, "vantric-sim matrix: --jobs takes a whole number from 1 to 64, not \"0\""},
        {{"matrix"}, "vantric-sim matrix: the scenario file is missing"},
        {{"test"}, "vantric-sim test: no scenario or folder given"},
        {{"test", "x.scenario", "--os", "15.0"}, "vantric-sim test: --os needs --matrix"},
        {{"test", "x.scenario", "--device", "d"}, "vantric-sim test: unknown option --device"},
    };
    for (const Case& c : cases) {
        Outcome outcome = sim(c.arguments);
        // Status 2 is kept for command lines that cannot be used, apart from 1 for scenarios that
        // ran and failed.
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    Outcome missing = sim({"test", "none"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vantric-sim test: none: no such scenario or folder\n");
}

}  // namespace

namespace {

TEST_F(SimSuite, ACrashOfTheHomeScreenIsACrashedCellWithItsReport) {
    // Without the add-on the main library sends rolesToLayoutItemsMap, which 13.7
    // answers and 14.8 lacks.
    write("crash/crash.scenario",
          "app com.example.notes \"Notes\" running\n"
          "remove /Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib\n"
          "boot\nswitcher\nlongpress-card com.example.notes\nwait 0.3\nexpect windows.length == 1\n");
    const std::string headline = "crash/crash.scenario:5: the home screen crashed: objc: -[SBAppLayout "
                                 "rolesToLayoutItemsMap]: unrecognized selector sent to instance";
    Outcome test = sim({"test", "crash", "--matrix", "--os", "13.7,14.8", "--idiom", "phone", "--junit", "report.xml"});
    EXPECT_EQ(test.status, 1) << test.err;
    EXPECT_NE(test.out.find("pass     crash/crash.scenario [13.7 phone]"), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("crashed  " + headline + "  [14.8 phone]"), std::string::npos) << test.out;
    EXPECT_EQ(schema_problems(m_dir / "report.xml"), "");
    const std::string xml = read_file(m_dir / "report.xml");
    EXPECT_NE(xml.find(R"(type="crash")"), std::string::npos) << xml;
    // The crash report is JSON placed inside XML, so its quotes appear as entities. The library it
    // names is the main one, not the one the scenario removed.
    EXPECT_NE(xml.find("&quot;library&quot;: &quot;/Library/MobileSubstrate/DynamicLibraries/Vantric2.dylib&quot;"),
              std::string::npos)
        << xml;

    Outcome matrix = sim({"matrix", "crash/crash.scenario", "--os", "13.7,14.8", "--idiom", "phone", "--out", "mx"});
    // The same crash gives status 3 from `matrix` but 1 from `test`. In the counts below, the
    // crashed system is also one of the failed ones.
    EXPECT_EQ(matrix.status, 3) << matrix.err;
    EXPECT_NE(matrix.out.find("1 passed, 1 failed (1 crashed)"), std::string::npos) << matrix.out;
    const Json report = Json::parse(read_file(m_dir / "mx/14.8-phone/out/crash.json"), nullptr, false);
    EXPECT_EQ(report["line"], 5);
    EXPECT_EQ(report["safeModeNext"], true);
}

}  // namespace
