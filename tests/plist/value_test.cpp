/*
 * Checks the Value type by itself, without any parsing or writing. The tests build values through
 * the factory functions and read them back through the accessors, which answer for their own kind
 * without converting. The last part covers equality, which other tests rely on when they compare
 * whole trees: it distinguishes kinds, respects entry order and treats NaN as equal to NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plist/value.h"

using namespace plist;

TEST(PlistValue, AccessorsAnswerOnlyForTheirKind) {
    Value text = Value::string("hello");
    EXPECT_EQ(text.kind(), Kind::String);
    EXPECT_EQ(*text.as_string(), "hello");
    EXPECT_FALSE(text.as_bool());
    EXPECT_FALSE(text.as_int64());
    EXPECT_FALSE(text.as_real());
    EXPECT_FALSE(text.as_date());
    EXPECT_FALSE(text.as_uid());
    EXPECT_EQ(text.as_data(), nullptr);
    EXPECT_EQ(text.as_array(), nullptr);
    EXPECT_EQ(text.as_dictionary(), nullptr);
    EXPECT_EQ(text.find("hello"), nullptr) << "find on a non-dictionary answers nothing";

    // A default-constructed Value is already a valid one, the Boolean false; there is no separate
    // empty kind.
    EXPECT_EQ(Value().kind(), Kind::Boolean);
    EXPECT_EQ(Value().as_bool(), false);
    EXPECT_FALSE(Value::real(1.0).as_int64()) << "no conversion between kinds";
    EXPECT_FALSE(Value::integer(1).as_real());
    EXPECT_FALSE(Value::date(5).as_real());
}

TEST(PlistValue, IntegersKeepSignAndUnsignedRange) {
    EXPECT_EQ(Value::integer(-1).as_int64(), -1);
    EXPECT_FALSE(Value::integer(-1).as_uint64());
    EXPECT_EQ(Value::integer(7).as_uint64(), 7u);

    // The largest 64-bit unsigned number has the same bit pattern as -1, so equality must look at
    // more than the stored bits.
    Value big = Value::unsigned_integer(std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(big.as_int64());
    EXPECT_EQ(big.as_uint64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(big == Value::integer(-1)) << "same bits, different numbers";

    EXPECT_TRUE(Value::unsigned_integer(5) == Value::integer(5)) << "small unsigned values are plain integers";
    // INT64_MAX is the last number that both accessors can give; one more would fit as_uint64
    // alone.
    EXPECT_EQ(Value::unsigned_integer(INT64_MAX).as_int64(), INT64_MAX);
}

TEST(PlistValue, DictionaryFindAndEquality) {
    Value dict = Value::dictionary({{"b", Value::integer(1)}, {"a", Value::array({Value::boolean(true)})}});
    ASSERT_NE(dict.find("a"), nullptr);
    EXPECT_EQ(dict.find("a")->as_array()->size(), 1u);
    EXPECT_EQ(dict.find("c"), nullptr);

    Value same = Value::dictionary({{"b", Value::integer(1)}, {"a", Value::array({Value::boolean(true)})}});
    Value reordered = Value::dictionary({{"a", Value::array({Value::boolean(true)})}, {"b", Value::integer(1)}});
    EXPECT_TRUE(dict == same);
    EXPECT_FALSE(dict == reordered) << "order is part of a dictionary read from a file";

    dict.as_dictionary()->push_back({"c", Value::string("x")});
    // find sees an entry that was appended through the pointer, so lookups work on the current
    // entries and not on an index made at construction.
    EXPECT_EQ(*dict.find("c")->as_string(), "x");

    EXPECT_TRUE(Value::real(std::nan("")) == Value::real(std::nan(""))) << "a NaN read back equals itself";
    EXPECT_FALSE(Value::real(1) == Value::date(1));
    EXPECT_FALSE(Value::uid(1) == Value::integer(1));
}
