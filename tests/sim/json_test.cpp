// The state JSON's writer, reader and path reader over nlohmann's values: numbers
// read back exactly and print as people write them, the pretty layout people read,
// strict parsing, and the paths `expect` uses.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/json_path.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace sim::json {
namespace {

// Checks the three parts that state JSON passes through: the writer, which turns values into text,
// the reader, which turns text back into values or an error, and the resolver, which walks a
// dotted path into a value. Results carry either a value or an error message, so the tests assert
// the value before using it and print the error when it is absent. Many tests go round in a
// circle, writing what was read or reading what was written, so a change to the number or string
// format has to be made on both sides.
TEST(JsonNumbers, WrittenShortestAndReadBackExactly) {
    const double samples[] = {0, 1, -1, 100, 0.1, 1.0 / 3, 21.64102554321289, 679.2307692307692, 4.71238899230957,
                              1e-300, 1.7976931348623157e308, -2.5e-7, 1.1920928955078125e-07};
    for (double sample : samples) {
        std::string text = format_number(sample);
        ParseResult back = parse(text);
        ASSERT_TRUE(back.value) << text << ": " << back.error;
        // Compared with no tolerance: the shortest text must still name exactly the same double.
        EXPECT_EQ(back.value->get<double>(), sample) << text;
        EXPECT_EQ(write(*back.value), text) << "read back, it prints the same";
    }
    EXPECT_EQ(format_number(100), "100");
    EXPECT_EQ(format_number(0.5), "0.5");
    // The sign of a negative zero is dropped, so a coordinate that rounds to -0 does not show as a
    // difference.
    EXPECT_EQ(format_number(-0.0), "0");
    // JSON has no way to write NaN or infinity, so both become null and do not read back as
    // numbers.
    EXPECT_EQ(format_number(std::nan("")), "null");
    EXPECT_EQ(format_number(std::numeric_limits<double>::infinity()), "null");
    // Whole numbers print alike whether built as doubles or integers (nlohmann's
    // own dump would give "446.0"), and other numbers in their shortest form.
    struct Case {
        Value value;
        const char* text;
    };
    // The L and UL literals cover nlohmann's separate signed and unsigned integer kinds beside its
    // doubles.
    const Case cases[] = {{Value(446.0), "446"},      {Value(446), "446"},
                          {Value(-3L), "-3"},         {Value(7UL), "7"},
                          {Value(0.8), "0.8"},        {Value(21.64102554321289), "21.64102554321289"},
                          {Value(-0.0), "0"},         {Value(std::nan("")), "null"}};
    for (const Case& c : cases) EXPECT_EQ(write(c.value), c.text);
}

TEST(JsonWriter, PrettyLayoutKeepsScalarArraysOnOneLine) {
    Value window = Value::object();
    window["title"] = "Notes";
    window["frame"] = Value::array({0, 100, 195, 448});
    window["empty"] = Value::array();
    window["content"] = Value();
    Value state = Value::object();
    state["windows"] = Value::array({window});
    state["live"] = Value::object();
    // Keys come out in the order they were set, not sorted. An array of plain values stays on its
    // line, one that holds an object is broken up, and empty arrays and objects close at once. No
    // newline follows the last brace.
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
    object["a"] = 1;
    object["b"] = 2;
    // Setting an existing key changes its value but not its place: "a" still comes before "b".
    object["a"] = 3;
    EXPECT_EQ(write(object, Style::compact), R"({"a":3,"b":2})");
}

TEST(JsonStrings, EscapesRoundTrip) {
    const std::string text = "quote \" backslash \\ newline \n tab \t bell \x07 caf\xC3\xA9 \xF0\x9F\x98\x80";
    std::string quoted = quote(text);
    EXPECT_NE(quoted.find("\\u0007"), std::string::npos);
    EXPECT_NE(quoted.find("caf\xC3\xA9"), std::string::npos) << "UTF-8 passes through";
    ParseResult back = parse(quoted);
    ASSERT_TRUE(back.value) << back.error;
    EXPECT_EQ(back.value->get<std::string>(), text);
    ParseResult escaped = parse(R"("\u00e9\ud83d\ude00\/")");
    ASSERT_TRUE(escaped.value) << escaped.error;
    EXPECT_EQ(escaped.value->get<std::string>(), "\xC3\xA9\xF0\x9F\x98\x80/");
}

TEST(JsonReader, RejectsWhatIsNotStrictJson) {
    const char* bad[] = {"",       "[1,]",     "{\"a\":1,}", "01",      "1.",         ".5",     "+1",
                         "NaN",    "1e999",    "[1 2]",      "{a:1}",   "\"open",     "\"\\x\"", "tru",
                         "\"\\ud83d\"", "\"tab\there\"", "[1] 2", "{\"a\" 1}", "-",      "1e",
                         "1e-400" /* a double holds no such number */};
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

    // Two brackets past the limit, and correctly closed, so that depth is the only thing wrong
    // with the text.
    std::string deep(max_depth + 2, '[');
    deep += std::string(max_depth + 2, ']');
    ParseResult too_deep = parse(deep);
    EXPECT_FALSE(too_deep.value);
    EXPECT_NE(too_deep.error.find("nesting"), std::string::npos);
}

TEST(JsonReader, PrefixReportsWhereTheValueEnds) {
    ParseResult result = parse_prefix(R"([0, 100]   # a comment)");
    ASSERT_TRUE(result.value);
    // The array takes 8 characters and the 3 blanks after it are consumed too, so a caller finds
    // the comment sign directly at offset 11.
    EXPECT_EQ(result.consumed, 11u);
    // A number is seen to end only by the character after it, which is not its own.
    struct Case {
        const char* text;
        std::size_t consumed;
    };
    // Blanks on either side count: "1 2" gives 2, the digit and the space, and " 12" gives 3. A
    // character that cannot continue the value is left, so "12x" gives 2.
    const Case cases[] = {{"12x", 2},     {"1 2", 2},       {" 12", 3},    {"-0 1", 3},  {"0 1", 2},
                          {"1.5e3]", 5},  {"\"a\" b", 4},  {"true#", 4}, {"null", 4}, {"{\"a\": 1} x", 9}};
    for (const Case& c : cases) {
        ParseResult prefix = parse_prefix(c.text);
        ASSERT_TRUE(prefix.value) << c.text << ": " << prefix.error;
        EXPECT_EQ(prefix.consumed, c.consumed) << c.text;
    }
    // "01" is one bad number, not 0 and more.
    ParseResult leading_zero = parse_prefix("01 # c");
    EXPECT_FALSE(leading_zero.value);
    EXPECT_NE(leading_zero.error.find("may not start with 0"), std::string::npos) << leading_zero.error;
}

TEST(JsonEqual, ComparesNumbersWithinToleranceAndObjectsByKey) {
    Value a = *parse(R"({"frame": [0, 100, 195.0000000001], "open": true})").value;
    Value b = *parse(R"({"open": true, "frame": [0, 100, 195]})").value;
    // 195.0000000001 and 195 differ by 1e-10, inside the tolerance of 1e-9; with a tolerance of 0
    // the same pair is unequal. The order of the keys does not count.
    EXPECT_TRUE(equal_within(a, b, 1e-9));
    EXPECT_FALSE(equal_within(a, b, 0));
    EXPECT_FALSE(equal_within(*parse("[1, 2]").value, *parse("[1, 2, 3]").value, 1e-9));
    // Kinds are not converted: 0 equals neither false nor null, whatever the tolerance.
    EXPECT_FALSE(equal_within(*parse("0").value, *parse("false").value, 1e-9));
    EXPECT_FALSE(equal_within(*parse("null").value, *parse("0").value, 1e-9));
    EXPECT_FALSE(equal_within(*parse(R"({"a": 1})").value, *parse(R"({"b": 1})").value, 1e-9));
}

class JsonPathTest : public testing::Test {
protected:
    // "meta" has a key of its own called "length", to set against the computed length of "windows"
    // and "live".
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
    // On an array `length` counts elements and on an object keys, so live.length is 1. For "meta"
    // that count would also be 1, and the 7 shows that the key was used.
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
    // A message gives the path up to the part that failed, then what was found there. In
    // windows.length.x the length resolves first, and the error is that a number has nothing below
    // it. An empty path is an error, not the whole state.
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
