// The pieces of `matrix` and `test`: the systems a scenario is meant for, the
// comparison of states across systems, the run record read back after a cut, and
// the JUnit report checked against the common format's schema.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <fstream>

#include "runner/run_record.h"
#include "scenario/system.h"
#include "suite/junit_report.h"
#include "suite/state_diff.h"
#include "verbs/scenario_parser.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
using scenario::System;

// The idiom numbers as System carries them and as parse_idiom_list returns them.
constexpr long phone = 0, pad = 1;

// Each case pairs an only line with one system and says whether the scenario is meant to run
// there.
TEST(SystemConditions, OnlyLinesChooseTheSystems) {
    struct Case {
        const char* only;
        System system;
        bool meant;
    };
    // Versions compare by their parts, and parts left out count as zero: "15" accepts 15.0.0 under
    // <=15.0 but not under <15, and 15.0.1 is already above it. Spaces around the operator are
    // allowed, several conditions on one line must all hold, and a # ends the line.
    const Case cases[] = {
        {"only os>=14", {{14, 0, 0}, phone}, true},
        {"only os>=14", {{13, 7, 0}, phone}, false},
        {"only os >= 14.8", {{14, 8, 0}, pad}, true},
        {"only os<15", {{14, 8, 0}, phone}, true},
        {"only os<15", {{15, 0, 0}, phone}, false},
        {"only os<=15.0", {{15, 0, 0}, phone}, true},
        {"only os>15", {{15, 0, 1}, phone}, true},
        {"only os==13.7", {{13, 7, 0}, phone}, true},
        {"only os!=13.7", {{13, 7, 0}, phone}, false},
        {"only idiom=pad", {{15, 0, 0}, pad}, true},
        {"only idiom=pad", {{15, 0, 0}, phone}, false},
        {"only idiom!=pad os>=13", {{13, 7, 0}, phone}, true},
        {"only idiom!=pad os>=13", {{12, 5, 0}, phone}, false},
        {"only os>=13 # a comment", {{13, 0, 0}, phone}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.only);
        auto parsed = verbs::parse_scenario(std::string(c.only) + "\nboot\n", "x.scenario", ".");
        ASSERT_TRUE(parsed.scenario) << parsed.error;
        // excluded_by returns the condition that rules the system out, or nothing when the
        // scenario is meant for it, hence the negation.
        EXPECT_EQ(!scenario::excluded_by(*parsed.scenario, c.system).has_value(), c.meant);
    }
    // Two only lines: both must hold; the reason names the one that does not.
    auto both = verbs::parse_scenario("only os>=13\nonly idiom=phone\nboot\n", "x.scenario", ".");
    ASSERT_TRUE(both.scenario);
    // 15.0 on a pad meets the first line and fails the second, so the second is the reason; 12.5
    // on a phone is the opposite case.
    EXPECT_EQ(scenario::excluded_by(*both.scenario, {{15, 0, 0}, pad}), "only idiom=phone");
    EXPECT_EQ(scenario::excluded_by(*both.scenario, {{12, 5, 0}, phone}), "only os>=13");
}

TEST(SystemConditions, BadOnlyLinesNameWhatIsWrong) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"only", "x.scenario:1: only: expected a condition such as os>=14 or idiom=pad"},
        {"only version>=14", "x.scenario:1: only: expected os or idiom, not \"version>=14\""},
        {"only os 14", "x.scenario:1: only: expected an operator (< <= > >= == !=) after os"},
        {"only os>=", "x.scenario:1: only: the value is missing after os>="},
        {"only os>=fourteen", "x.scenario:1: only: bad version \"fourteen\" in os>=fourteen (e.g. 14 or 14.8)"},
        {"only idiom=watch", "x.scenario:1: only: unknown idiom \"watch\" in idiom=watch (phone or pad)"},
        {"only idiom>pad", "x.scenario:1: only: idiom>pad: an idiom is only equal or not (idiom=pad, idiom!=pad)"},
        {"boot\nonly os>=14", "x.scenario:2: only after boot: device settings come before the boot line (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = verbs::parse_scenario(c.line, "x.scenario", ".");
        // A bad line yields no scenario at all, and the error text must match in full.
        EXPECT_FALSE(parsed.scenario);
        EXPECT_EQ(parsed.error, c.message);
    }
}

TEST(SystemConditions, ARunOnAnotherSystemReplacesItsOsAndIdiomLines) {
    auto parsed = verbs::parse_scenario("os 13.7\nscreen 400x900\nboot\n", "x.scenario", ".");
    ASSERT_TRUE(parsed.scenario);
    // There is no idiom line, so the idiom falls back to phone while the version comes from the os
    // line.
    EXPECT_EQ(scenario::system_of(*parsed.scenario), (System{{13, 7, 0}, phone}));
    // on_system returns a new scenario, and reading its system back must give the one asked for.
    scenario::Scenario moved = scenario::on_system(*parsed.scenario, {{16, 2, 0}, pad});
    EXPECT_EQ(scenario::system_of(moved), (System{{16, 2, 0}, pad}));
    // The os line is changed in place, an idiom line added; the rest stays.
    ASSERT_EQ(moved.commands.size(), 4u);
    // The added idiom line goes to the front, which keeps it ahead of boot, where device settings
    // have to stand. The original lines therefore move down by one, and boot is the fourth
    // command.
    EXPECT_EQ(moved.commands[0].source, "idiom pad");
    EXPECT_EQ(moved.commands[1].source, "os 16.2");
    EXPECT_EQ(moved.commands[2].source, "screen 400x900");
    // A scenario without os and idiom lines is the device's default.
    auto plain = verbs::parse_scenario("boot\n", "x.scenario", ".");
    EXPECT_EQ(scenario::system_of(*plain.scenario), (System{{15, 0, 0}, phone}));
}

TEST(SystemConditions, ListsOfSystems) {
    std::string error;
    auto versions = scenario::parse_os_list("15.0,12.5,15.0", &error);
    ASSERT_TRUE(versions);
    // A repeated version is dropped and the first place is kept. The list is not sorted: 15.0
    // stays ahead of 12.5, and this order is the order of the columns.
    EXPECT_EQ(*versions, (std::vector<device::OSVersion>{{15, 0, 0}, {12, 5, 0}}));
    // A list needs major.minor, unlike an only line, where 14 alone is a version.
    EXPECT_FALSE(scenario::parse_os_list("15", &error));
    EXPECT_EQ(error, "bad OS version \"15\" (major.minor, e.g. 14.8)");
    // An empty item between two commas is refused, not passed over.
    EXPECT_FALSE(scenario::parse_os_list("15.0,,16.2", &error));
    auto idioms = scenario::parse_idiom_list("pad,phone", &error);
    ASSERT_TRUE(idioms);
    EXPECT_EQ(*idioms, (std::vector<long>{pad, phone}));
    EXPECT_FALSE(scenario::parse_idiom_list("phone,tv", &error));
    EXPECT_EQ(error, "unknown idiom \"tv\" (phone or pad)");
}

json::Value parsed(const char* text) { return json::Value::parse(text); }

// Writes one line per difference, with the states named A, B and C by their position in the input.
// There are three labels, so a test may compare at most three states. No differences give an empty
// text.
std::string words_of(const std::vector<suite::StateDifference>& differences) {
    const std::vector<std::string> labels{"A", "B", "C"};
    std::string all;
    for (const auto& difference : differences) all += difference.path + ": " + suite::difference_words(difference, labels) + "\n";
    return all;
}

TEST(StateDifferences, PathsWhereTheSystemsDiffer) {
    struct Case {
        const char* name;
        std::vector<const char*> states;
        const char* differences;
    };
    // An array of numbers is compared as one value, so a frame that differs in one number is
    // listed once and whole. An item missing on one system is listed at its own path, and the
    // systems that do have it are then compared further down: "w.0" shows B as none, and "w.0.f"
    // compares A with C. The clock is left out at the top level only, so "x.clock" still counts.
    const Case cases[] = {
        {"equal states", {R"({"a":1,"b":[1,2]})", R"({"a":1,"b":[1,2]})"}, ""},
        {"numbers within 1e-9", {R"({"a":0.1})", R"({"a":0.1000000000001})"}, ""},
        {"a frame is one leaf", {R"({"f":[0,100,195,448]})", R"({"f":[0,100,195,446]})"}, "f: A [0,100,195,448]; B [0,100,195,446]\n"},
        {"members by path",
         {R"({"w":[{"t":"Notes","f":[0,0,1,1]}]})", R"({"w":[{"t":"Notes","f":[0,0,2,1]}]})"},
         "w.0.f: A [0,0,1,1]; B [0,0,2,1]\n"},
        {"a missing item once, then among those that have it",
         {R"({"w":[{"f":[1]}]})", R"({"w":[]})", R"({"w":[{"f":[2]}]})"},
         "w.0: A {\"f\":[1]}; B none; C {\"f\":[2]}\nw.0.f: A [1]; C [2]\n"},
        {"null against an object", {R"({"o":null})", R"({"o":{"l":1}})"}, "o: A null; B {\"l\":1}\n"},
        {"a missing key", {R"({"k":1})", R"({})"}, "k: A 1; B none\n"},
        {"groups of equal values", {R"({"v":true})", R"({"v":false})", R"({"v":true})"}, "v: A, C true; B false\n"},
        {"os, idiom, screen and clock left out",
         {R"({"os":[12,5,0],"idiom":"phone","screen":[0,0,390,844],"clock":1,"x":{"clock":1}})",
          R"({"os":[15,0,0],"idiom":"pad","screen":[0,0,820,1180],"clock":2,"x":{"clock":2}})"},
         "x.clock: A 1; B 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<json::Value> values;
        for (const char* text : c.states) values.push_back(parsed(text));
        // The pointers are taken in a second loop, after the vector has its final size. Taken
        // while it was growing, they could be left dangling when the elements move.
        std::vector<const json::Value*> states;
        for (const json::Value& value : values) states.push_back(&value);
        EXPECT_EQ(words_of(suite::state_differences(states)), c.differences);
    }
}

TEST(StateDifferences, SystemsWithoutAStateAreLeftOut) {
    json::Value a = parsed(R"({"v":1})"), c = parsed(R"({"v":2})");
    // A null state is passed over but keeps its position, so the third one is still labelled C,
    // not B.
    EXPECT_EQ(words_of(suite::state_differences({&a, nullptr, &c})), "v: A 1; C 2\n");
    // With one state left there is nothing to compare it with, so the result is empty.
    EXPECT_TRUE(suite::state_differences({&a, nullptr}).empty());
}

// Gives each test a fresh folder under /tmp and removes it with its contents afterwards.
class RecordFolder : public testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the folder's real name
        // over the six X characters.
        char pattern[] = "/tmp/vantric-record-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(RecordFolder, AReadRecordKeepsWhatWasWrittenBeforeACut) {
    {
        // The recorder lives in a block of its own, so it is gone before the test appends to the
        // same file by hand.
        runner::RunRecorder recorder(m_dir, 0);
        json::Value found = 2;
        // The first argument is the scenario's line, which later serves as the key. A value
        // without a message is an expectation that held; a message marks one that failed, and a
        // null value says that nothing could be found at the path.
        recorder.expectation(4, &found, std::nullopt);
        recorder.expectation(5, nullptr, std::string("x.scenario:5: expect w.3: no item 3"));
        // The callback draws nothing, which is why the record read back has a state for this part
        // but no picture.
        recorder.part_end(1, parsed(R"({"windows":[]})"), [](const fs::path&, double) { return std::optional<std::string>(); });
        recorder.failure(9, "x.scenario:9: button: no window 2");
        recorder.failure(0, "x.scenario: later, after the stop");
    }
    // A process that died while writing leaves half a line.
    std::ofstream(m_dir / "record.jsonl", std::ios::app) << R"({"expect": 11, "he)";
    runner::RunRecord record = runner::read_run_record(m_dir);
    ASSERT_EQ(record.expectations.size(), 2u);
    EXPECT_TRUE(record.expectations[4].held);
    EXPECT_EQ(record.expectations[4].found, json::Value(2));
    EXPECT_FALSE(record.expectations[5].held);
    EXPECT_FALSE(record.expectations[5].found);
    EXPECT_EQ(record.expectations[5].message, "x.scenario:5: expect w.3: no item 3");
    ASSERT_TRUE(record.stop);
    EXPECT_EQ(record.stop->first, 9);
    ASSERT_EQ(record.parts.count(1), 1u);
    EXPECT_TRUE(fs::exists(record.parts[1].state));
    EXPECT_FALSE(record.parts[1].picture);
    // A new recorder in the same folder starts an empty record.
    runner::RunRecorder again(m_dir, 0);
    EXPECT_TRUE(runner::read_run_record(m_dir).expectations.empty());
}

// Validates against the schema written from the common JUnit format.
std::string schema_problems(const std::string& xml) {
    // Works on the report as text in memory and returns an empty string when it is accepted. The
    // document and the validation context are freed before the schema they were checked with.
    std::string problems;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(VANTRIC_JUNIT_XSD);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) return "the schema does not parse";
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "report.xml", nullptr, XML_PARSE_NONET);
    if (!doc) problems = "the report is not well-formed XML";
    else {
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
        if (xmlSchemaValidateDoc(valid, doc) != 0) problems = "the report does not follow the schema";
        xmlNodePtr root = xmlDocGetRootElement(doc);
        // A schema accepts any of its global elements as the root, so a lone suite could pass
        // validation; the name is therefore checked separately.
        if (!root || std::string(reinterpret_cast<const char*>(root->name)) != "testsuites") problems += " (root)";
        xmlSchemaFreeValidCtxt(valid);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(schema);
    return problems;
}

TEST(JunitReport, EveryOutcomeMakesAReportTheSchemaAccepts) {
    // Mixes what a program's output may contain and XML cannot carry as it stands: control
    // characters, bytes that are not UTF-8, markup characters and the noncharacter U+FFFF. The
    // check mark at the end is valid and must survive.
    const std::string nasty = std::string("bytes \x01\x1b[31m red \xff\xfe, <tags> & \"quotes\" \xEF\xBF\xBF, ") + "\xE2\x9C\x93";
    suite::JunitSuite suite{"vantric-sim test", {}};
    // The four cases cover the four outcomes, with the awkward text placed in messages, details
    // and captured output, so that each of these places has to be escaped.
    suite.cases.push_back({"pass", "scenarios", "a/pass.scenario", 0.25, suite::Outcome::passed, "", "", nasty, ""});
    suite.cases.push_back({"fail", "scenarios", "a/fail.scenario", 1, suite::Outcome::failed,
                           "a/fail.scenario:3: expect windows.length == 1: got 0", nasty, "", nasty});
    suite.cases.push_back({"crash", "scenarios", "", 0, suite::Outcome::crashed, "a/crash.scenario:4: the home screen crashed: " + nasty,
                           "crash.json: {}", "", ""});
    suite.cases.push_back({"skip", "scenarios", "", 0, suite::Outcome::skipped, "only os>=14", "", "", ""});
    const std::string xml = suite::junit_xml({suite}, "vantric-sim test");
    EXPECT_EQ(schema_problems(xml), "");
    // The totals are added up from the cases: the crash counts as a failure beside the failed one,
    // the skipped case is among the four tests, and the time is 0.25 + 1 + 0 + 0, written with
    // three decimals.
    EXPECT_NE(xml.find(R"(<testsuites name="vantric-sim test" tests="4" failures="2" errors="0" skipped="1" time="1.250">)"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find(R"(<failure message="a/fail.scenario:3: expect windows.length == 1: got 0" type="failure">)"),
              std::string::npos);
    EXPECT_NE(xml.find(R"(type="crash")"), std::string::npos);
    EXPECT_NE(xml.find(R"(<skipped message="only os&gt;=14"/>)"), std::string::npos);
    // What XML cannot carry became U+FFFD; the check mark stays.
    EXPECT_EQ(suite::xml_safe_text("a\x01" "b\xff" "c\xE2\x9C\x93\xEF\xBF\xBE"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xE2\x9C\x93\xEF\xBF\xBD");
}

}  // namespace
}  // namespace sim
