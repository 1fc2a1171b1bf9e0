/*
 * Checks how strings, numbers and other objects answer the scalar conversion selectors, and how
 * numbers compare and hash. Tables pair an object with its expected values, and expect_conversions
 * sends five selectors to it and compares the answers with one row. Values beyond the target's
 * range are expected to saturate for integers and to become infinite for floating point. A few
 * extremes, such as 1e400, are checked outside the tables.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Foundation/Foundation.h"

using namespace objc;
using namespace objc::literals;

namespace {

struct Expected {
    bool boolean;
    double real;
    long integer;
    // Kept apart from integer because int saturates on its own: 3000000000 fits in a long but
    // gives INT_MAX here.
    int int32;
};

void expect_conversions(id object, const Expected& want, const std::string& label) {
    EXPECT_EQ(send<BOOL>(object, "boolValue"_sel), want.boolean) << label;
    EXPECT_EQ(send<double>(object, "doubleValue"_sel), want.real) << label;
    // floatValue has no column of its own; its expected value is the double rounded to float.
    EXPECT_EQ(send<float>(object, "floatValue"_sel), static_cast<float>(want.real)) << label;
    EXPECT_EQ(send<long>(object, "integerValue"_sel), want.integer) << label;
    EXPECT_EQ(send<int>(object, "intValue"_sel), want.int32) << label;
}

}  // namespace

TEST(Conversion, StringsReadTheNumberAtTheirStart) {
    AutoreleasePool pool;
    struct Case {
        const char* text;
        Expected want;
    };
    // The numeric readers skip leading white space, take the longest valid prefix and give 0 when
    // there is none. The integer readers stop at the point, so "-3.25e2x" is -325 for doubleValue
    // but -3 for integerValue. boolValue skips white space, a sign and zeros, then says yes to a
    // digit from 1 to 9 or to Y, y, T or t; so "0009" is yes and "  0.9" is no.
    const Case cases[] = {
        {"1.5", {true, 1.5, 1, 1}},
        {"12abc", {true, 12, 12, 12}},
        {"  \t\n-3.25e2x", {true, -325, -3, -3}},  // boolValue skips the sign, then reads 3
        {"+7", {true, 7, 7, 7}},
        {".5", {false, 0.5, 0, 0}},
        {"5.", {true, 5, 5, 5}},
        {"1e", {true, 1, 1, 1}},  // an exponent needs digits
        {"garbage", {false, 0, 0, 0}},
        {"", {false, 0, 0, 0}},
        {"0x1A", {false, 0, 0, 0}},
        {"inf", {false, 0, 0, 0}},
        {"YES", {true, 0, 0, 0}},
        {"yes", {true, 0, 0, 0}},
        {"true", {true, 0, 0, 0}},
        {"T", {true, 0, 0, 0}},
        {"no", {false, 0, 0, 0}},
        {"false", {false, 0, 0, 0}},
        {"0", {false, 0, 0, 0}},
        {"000", {false, 0, 0, 0}},
        {"0009", {true, 9, 9, 9}},
        {"-0y", {true, -0.0, 0, 0}},  // sign and zeros skipped, then y
        {"  0.9", {false, 0.9, 0, 0}},
        {"99999999999999999999", {true, 1e20, LONG_MAX, INT_MAX}},
        {"-99999999999999999999", {true, -1e20, LONG_MIN, INT_MIN}},
        {"3000000000", {true, 3e9, 3000000000L, INT_MAX}},
    };
    for (const Case& c : cases) {
        expect_conversions(ns::string(c.text), c.want, std::string("\"") + c.text + "\"");
    }
    EXPECT_EQ(send<double>(ns::string("1e400"), "doubleValue"_sel), std::numeric_limits<double>::infinity());
    EXPECT_EQ(send<double>(ns::string("-1e400"), "doubleValue"_sel), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(send<double>(ns::string("1e-400"), "doubleValue"_sel), 0.0);
    EXPECT_EQ(send<double>(ns::string("0.0001e-400"), "doubleValue"_sel), 0.0);
    // 1e300 is finite as a double, so the overflow happens in the narrowing to float.
    EXPECT_EQ(send<float>(ns::string("1e300"), "floatValue"_sel), std::numeric_limits<float>::infinity());
}

TEST(Conversion, NumbersConvertBetweenKindsAndSaturate) {
    AutoreleasePool pool;
    struct Case {
        Ref<NSNumber> number;
        const char* type;
        Expected want;
        const char* label;
    };
    Class cls = objc_getClass("NSNumber");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Unlike a string, a number is yes whenever its value is not zero, so 0.25 is yes while the
    // text ".5" is no. Reals drop their fraction toward zero, -2.75 to -2, and saturate at the
    // ends of the integer range. Numbers made from an int or a long both report type q, so the
    // width given at creation does not show.
    const Case cases[] = {
        {ns::boolean(true), "c", {true, 1, 1, 1}, "YES"},
        {ns::boolean(false), "c", {false, 0, 0, 0}, "NO"},
        {ns::integer(-42), "q", {true, -42, -42, -42}, "-42"},
        {ns::integer(0), "q", {false, 0, 0, 0}, "0"},
        {ns::integer(LONG_MAX), "q", {true, 9223372036854775807.0, LONG_MAX, INT_MAX}, "LONG_MAX"},
        {ns::real(2.75), "d", {true, 2.75, 2, 2}, "2.75"},
        {ns::real(-2.75), "d", {true, -2.75, -2, -2}, "-2.75"},
        {ns::real(0.25), "d", {true, 0.25, 0, 0}, "0.25 is non-zero"},
        {ns::real(1e30), "d", {true, 1e30, LONG_MAX, INT_MAX}, "1e30"},
        {ns::real(-1e30), "d", {true, -1e30, LONG_MIN, INT_MIN}, "-1e30"},
        {send<NSNumber*>(cls, "numberWithFloat:"_sel, 1.5f), "f", {true, 1.5, 1, 1}, "float 1.5"},
        {send<NSNumber*>(cls, "numberWithInt:"_sel, -7), "q", {true, -7, -7, -7}, "int -7"},
        {send<NSNumber*>(cls, "numberWithBool:"_sel, YES), "c", {true, 1, 1, 1}, "numberWithBool:"},
        {send<NSNumber*>(cls, "numberWithInteger:"_sel, 5L), "q", {true, 5, 5, 5}, "numberWithInteger:"},
        {send<NSNumber*>(cls, "numberWithLong:"_sel, 6L), "q", {true, 6, 6, 6}, "numberWithLong:"},
        {send<NSNumber*>(cls, "numberWithDouble:"_sel, 0.5), "d", {true, 0.5, 0, 0}, "numberWithDouble:"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(send<const char*>(c.number, "objCType"_sel), c.type) << c.label;
        expect_conversions(c.number, c.want, c.label);
        EXPECT_EQ(send<long>(c.number, "longValue"_sel), c.want.integer) << c.label;
    }
    // NaN is not equal to itself, so it cannot be a row in a table compared with EXPECT_EQ.
    Ref<NSNumber> not_a_number = ns::real(nan);
    EXPECT_EQ(send<long>(not_a_number, "integerValue"_sel), 0);
    EXPECT_EQ(send<int>(not_a_number, "intValue"_sel), 0);
    EXPECT_TRUE(std::isnan(send<double>(not_a_number, "doubleValue"_sel)));
    EXPECT_EQ(send<float>(ns::real(1e300), "floatValue"_sel), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(ns::is_boolean(ns::boolean(false)));
    // An integer 0 and a boolean NO convert alike, so is_boolean has to go by kind, not by value.
    EXPECT_FALSE(ns::is_boolean(ns::integer(0)));
    EXPECT_FALSE(ns::is_boolean(ns::string("YES")));
}

TEST(Conversion, CollectionsDataAndDatesReadAsNoAndZero) {
    AutoreleasePool pool;
    const std::uint8_t bytes[] = {1, 2, 3};
    // The contents do not matter: an array holding 5 or YES still reads as no and 0.
    Ref<> values[] = {
        ns::array({ns::integer(5)}),
        ns::mutable_array({ns::boolean(true)}),
        ns::dictionary({{ns::string("k"), ns::integer(1)}}),
        ns::mutable_dictionary(),
        ns::data(bytes),
        ns::date(1000),
    };
    for (const Ref<>& value : values)
        expect_conversions(value, {false, 0, 0, 0}, class_getName(object_getClass(value)));
}

TEST(Conversion, NumbersCompareAndHashByValueAcrossKinds) {
    AutoreleasePool pool;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Pair {
        Ref<NSNumber> a, b;
        bool equal;
        const char* label;
    };
    // 9223372036854775807.0 rounds to 2^63 as a double, one more than LONG_MAX. Converting the
    // integer to double before comparing would make the two look equal. NaN equals NaN here,
    // though == on doubles says no.
    const Pair pairs[] = {
        {ns::integer(1), ns::real(1.0), true, "1 and 1.0"},
        {ns::boolean(true), ns::integer(1), true, "YES and 1"},
        {ns::real(0.0), ns::real(-0.0), true, "zeros"},
        {ns::real(nan), ns::real(nan), true, "NaN"},
        {ns::integer(1), ns::real(1.5), false, "1 and 1.5"},
        {ns::integer(LONG_MAX), ns::real(9223372036854775807.0), false, "2^63 - 1 and 2^63"},
        {ns::integer(2), ns::integer(3), false, "2 and 3"},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(send<BOOL>(p.a, "isEqual:"_sel, p.b), p.equal) << p.label;
        EXPECT_EQ(send<BOOL>(p.b, "isEqualToNumber:"_sel, p.a), p.equal) << p.label;
        if (p.equal) {
            // Equal numbers need equal hashes to serve as one dictionary key; unequal ones may
            // collide, so they are not checked.
            EXPECT_EQ(send<unsigned long>(p.a, "hash"_sel), send<unsigned long>(p.b, "hash"_sel)) << p.label;
        }
    }
    EXPECT_FALSE(send<BOOL>(ns::integer(1), "isEqual:"_sel, ns::string("1")));
    EXPECT_FALSE(send<BOOL>(ns::integer(0), "isEqual:"_sel, nil));
    struct Text {
        Ref<NSNumber> number;
        const char* text;
    };
    const Text texts[] = {{ns::boolean(true), "1"}, {ns::integer(-12), "-12"}, {ns::real(1.5), "1.5"}, {ns::real(2.0), "2"}};
    for (const Text& t : texts) EXPECT_EQ(ns::to_string(send<id>(t.number, "description"_sel)), t.text);
}
