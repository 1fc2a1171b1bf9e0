// The state JSON's writer, reader and path reader: numbers read back exactly, the
// pretty layout people read, strict parsing, and the paths `expect` uses.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/json_path.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace sim::json {
namespace {

TEST(JsonNumbers, WrittenShortestAndReadBackExactly) {
    const double samples[] = {0, 1, -1, 100, 0.1, 1.0 / 3, 21.64102554321289, 679.2307692307692, 4.71238899230957,
                              1e-300, 1.7976931348623157e308, -2.5e-7, 1.1920928955078125e-07};
    for (double sample : samples) {
        std::string text = format_number(sample);
        ParseResult back = parse(text);
        ASSERT_TRUE(back.value) << text << ": " << back.error;
        EXPECT_EQ(back.value->as_number(), sample) << text;
    }
    EXPECT_EQ(format_number(100), "100");
    EXPECT_EQ(format_number(0.5), "0.5");
    EXPECT_EQ(format_number(-0.0), "0");
    EXPECT_EQ(format_number(std::nan("")), "null");
    EXPECT_EQ(format_number(std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonWriter, PrettyLayoutKeepsScalarArraysOnOneLine) {
    Value window = Value::object();
    window.set("title", "Notes");
    window.set("frame", Value::array({0, 100, 195, 448}));
    window.set("empty", Value::array());
    window.set("content", Value());
    Value state = Value::object();
    state.set("windows", Value::array({window}));
    state.set("live", Value::object());
    EXPECT_EQ(write(state),
              "{\n"
              "  \"windows\": [\n"
              "    {\n"
              "      \"title\": \"Notes\",\n"
              "      \"frame\": [0, 100, 195, 448],\n"
              "      \"empty\": [],\n"
              "      \"content\": null\n"
              "    }\n"
              "  ],\n"
              "  \"live\": {}\n"
              "}");
    EXPECT_EQ(write(state, Style::compact),
              R"({"windows":[{"title":"Notes","frame":[0,100,195,448],"empty":[],"content":null}],"live":{}})");
}

TEST(JsonWriter, SetReplacesAKeyInPlace) {
    Value object = Value::object();
    object.set("a", 1);
    object.set("b", 2);
    object.set("a", 3);
    EXPECT_EQ(write(object, Style::compact), R"({"a":3,"b":2})");
}

TEST(JsonStrings, EscapesRoundTrip) {
    const std::string text = "quote \" backslash \\ newline \n tab \t bell \x07 caf\xC3\xA9 \xF0\x9F\x98\x80";
    std::string quoted = quote(text);
    EXPECT_NE(quoted.find("\\u0007"), std::string::npos);
    EXPECT_NE(quoted.find("caf\xC3\xA9"), std::string::npos) << "UTF-8 passes through";
    ParseResult back = parse(quoted);
    ASSERT_TRUE(back.value) << back.error;
    EXPECT_EQ(back.value->as_string(), text);
    ParseResult escaped = parse(R"("\u00e9\ud83d\ude00\/")");
    ASSERT_TRUE(escaped.value) << escaped.error;
    EXPECT_EQ(escaped.value->as_string(), "\xC3\xA9\xF0\x9F\x98\x80/");
}

TEST(JsonReader, RejectsWhatIsNotStrictJson) {
    const char* bad[] = {"",       "[1,]",     "{\"a\":1,}", "01",      "1.",         ".5",     "+1",
                         "NaN",    "1e999",    "[1 2]",      "{a:1}",   "\"open",     "\"\\x\"", "tru",
                         "\"\\ud83d\"", "\"tab\there\"", "[1] 2", "{\"a\" 1}", "-",      "1e"};
    for (const char* text : bad) {
        ParseResult result = parse(text);
        EXPECT_FALSE(result.value) << "accepted: " << text;
        EXPECT_FALSE(result.error.empty()) << text;
    }
}

TEST(JsonReader, ReadsNestedValuesAndStopsAtTheDepthLimit) {
    ParseResult nested = parse(R"( {"a": [true, false, null, -1.5e2, {"b": []}], "a2": "x"} )");
    ASSERT_TRUE(nested.value) << nested.error;
    EXPECT_EQ(write(*nested.value, Style::compact), R"({"a":[true,false,null,-150,{"b":[]}],"a2":"x"})");

    std::string deep(max_depth + 2, '[');
    deep += std::string(max_depth + 2, ']');
    ParseResult too_deep = parse(deep);
    EXPECT_FALSE(too_deep.value);
    EXPECT_NE(too_deep.error.find("nesting"), std::string::npos);
}

TEST(JsonReader, PrefixReportsWhereTheValueEnds) {
    ParseResult result = parse_prefix(R"([0, 100]   # a comment)");
    ASSERT_TRUE(result.value);
    EXPECT_EQ(result.consumed, 11u);
}

TEST(JsonEqual, ComparesNumbersWithinToleranceAndObjectsByKey) {
    Value a = *parse(R"({"frame": [0, 100, 195.0000000001], "open": true})").value;
    Value b = *parse(R"({"open": true, "frame": [0, 100, 195]})").value;
    EXPECT_TRUE(equal(a, b, 1e-9));
    EXPECT_FALSE(equal(a, b, 0));
    EXPECT_FALSE(equal(*parse("[1, 2]").value, *parse("[1, 2, 3]").value, 1e-9));
    EXPECT_FALSE(equal(*parse("0").value, *parse("false").value, 1e-9));
    EXPECT_FALSE(equal(*parse("null").value, *parse("0").value, 1e-9));
    EXPECT_FALSE(equal(*parse(R"({"a": 1})").value, *parse(R"({"b": 1})").value, 1e-9));
}

class JsonPathTest : public testing::Test {
protected:
    Value state = *parse(R"({
        "windows": [{"frame": [0, 100, 195, 448], "title": "Notes", "contentView": null}],
        "live": {"FWWindowView": 1},
        "meta": {"length": 7},
        "clock": 2.5
    })").value;
};

TEST_F(JsonPathTest, ResolvesKeysIndicesAndLength) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"windows.0.frame", "[0,100,195,448]"},
        {"windows.0.frame.1", "100"},
        {"windows.length", "1"},
        {"windows.0.frame.length", "4"},
        {"windows.0.contentView", "null"},
        {"live.FWWindowView", "1"},
        {"live.length", "1"},
        {"meta.length", "7"},  // a real "length" key wins
        {"clock", "2.5"},
    };
    for (const Case& c : cases) {
        PathResult result = resolve(state, c.path);
        ASSERT_TRUE(result.value) << c.path << ": " << result.error;
        EXPECT_EQ(write(*result.value, Style::compact), c.expected) << c.path;
    }
}

TEST_F(JsonPathTest, NamesThePartThatFailed) {
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"windows.1", "windows.1: no element 1 (windows has 1 element)"},
        {"windows.0.titel", "windows.0.titel: no key \"titel\" in windows.0"},
        {"windows.first", "windows.first: windows is an array; \"first\" is neither an index nor length"},
        {"clock.seconds", "clock.seconds: clock is a number, it has no \"seconds\""},
        {"windows.length.x", "windows.length.x: windows.length is a number, it has no \"x\""},
        {"windows..frame", "empty segment"},
        {"windows.-1", "neither an index nor length"},
        {"nothing", "nothing: no key \"nothing\" in the state"},
        {"", "the path is empty"},
    };
    for (const Case& c : cases) {
        PathResult result = resolve(state, c.path);
        EXPECT_FALSE(result.value) << c.path;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << c.path << " gave: " << result.error;
    }
}

}  // namespace
}  // namespace sim::json
