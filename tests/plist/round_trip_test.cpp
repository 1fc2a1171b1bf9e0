/*
 * Checks that property lists survive a write and a read. Most tests build a Value, write it with
 * to_xml or to_binary, feed the text to parse and compare the two trees with ==. Others start from
 * handwritten XML or from a binary list put together with BinaryBuilder, to reach input that the
 * writers do not produce. The rest pin down the limits: dates that XML rounds, text that swells on
 * reading, and values that the writers refuse with an empty string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plist/plist.h"
#include "plist_test_support.h"

using namespace plist;
using plist_test::BinaryBuilder;
using plist_test::bytes_of;

namespace {

// The bytes step by 37 and wrap at 256: index 6 gives 222, index 7 gives 259 - 256 = 3. As 37 is
// odd, 256 bytes in a row are all different, so a lost, swapped or repeated byte shows up in the
// comparison.
Data bytes_counting(std::size_t n) {
    Data out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(std::uint8_t(i * 37));
    return out;
}

// Every kind, edge values included, keys out of alphabetical order.
Value every_kind() {
    const double inf = std::numeric_limits<double>::infinity();
    Array data;
    // Lengths 0 to 4 go through each remainder modulo 3, which decides the padding of the base64
    // text in XML. Length 300 does not fit in a one-byte count, so binary has to store a wider
    // length.
    for (std::size_t n : {0, 1, 2, 3, 4, 300}) data.push_back(Value::data(bytes_counting(n)));
    // Comparison depends on entry order, so this list also fixes the order that both formats must
    // give back.
    return Value::dictionary({
        {"zeta", Value::boolean(true)},
        {"alpha", Value::boolean(false)},
        {"integers", Value::array({Value::integer(0), Value::integer(42), Value::integer(-7),
                                   Value::integer(INT64_MIN), Value::integer(INT64_MAX),
                                   Value::unsigned_integer(std::numeric_limits<std::uint64_t>::max()),
                                   Value::unsigned_integer(std::uint64_t(INT64_MAX) + 1)})},
        {"reals", Value::array({Value::real(0.1), Value::real(-0.0), Value::real(3.0), Value::real(1e300),
                                Value::real(5e-324), Value::real(-2.5e-10), Value::real(inf), Value::real(-inf),
                                Value::real(std::nan(""))})},
        {"strings", Value::array({Value::string(""), Value::string("a<b>&c \"q\" 'a' ]]> &amp;"),
                                  Value::string("tab\tnewline\ncarriage\r control\x01 end"),
                                  Value::string("\xc3\xa9t\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80")})},
        {"dates", Value::array({Value::date(0), Value::date(123456789), Value::date(-3187296000.0)})},
        {"data", Value::array(std::move(data))},
        {"uid", Value::uid(7)},
        {"empty array", Value::array()},
        {"empty dictionary", Value::dictionary()},
        {"key <&>", Value::string("escaped key")},
        {"cl\xc3\xa9 \xe2\x9c\x93", Value::string("a key that binary lists hold as UTF-16")},
        {"", Value::string("empty key")},
        {"nested", Value::array({Value::dictionary({{"m", Value::array({Value::array({Value::integer(1)})})},
                                                    {"b", Value::dictionary({{"x", Value::real(1.5)}})}})})},
    });
}

// Serves both formats, since parse works out from the bytes whether they are XML or binary. An
// empty optional means the text was refused, so callers assert on it before they dereference.
std::optional<Value> reread(const std::string& text) { return parse(bytes_of(text)); }

}  // namespace

TEST(PlistRoundTrip, XmlReadsBackEqual) {
    Value original = every_kind();
    std::string xml = to_xml(original);
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    auto back = reread(xml);
    ASSERT_TRUE(back) << xml;
    EXPECT_TRUE(*back == original) << xml;
    // Writing the reread tree again compares spelling as well as value, so a difference that ==
    // would let pass still fails here.
    EXPECT_EQ(to_xml(*back), xml) << "writing is stable";
}

TEST(PlistRoundTrip, BinaryReadsBackEqual) {
    // The tree is extended through the pointer from as_dictionary, which gives access to the
    // stored entries rather than a copy. The comparison below therefore includes the added dates.
    Value original = every_kind();
    // Binary keeps what XML cannot: fractions of a second and dates far out.
    original.as_dictionary()->push_back({"fine dates", Value::array({Value::date(0.123456789), Value::date(-1e10),
                                                                     Value::date(4e9 + 0.25)})});
    std::string binary = to_binary(original);
    // Checking the signature first makes sure that the reread below goes through the binary reader
    // and not the XML one.
    ASSERT_EQ(binary.rfind("bplist00", 0), 0u);
    auto back = reread(binary);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == original);
    // Scalar roots too.
    for (const Value& scalar : {Value::unsigned_integer(std::numeric_limits<std::uint64_t>::max()),
                                Value::date(-0.5), Value::string("just text"), Value::uid(3)}) {
        // A root need not be a container: here the whole list is a single number, date, string or
        // uid.
        auto again = reread(to_binary(scalar));
        ASSERT_TRUE(again);
        EXPECT_TRUE(*again == scalar);
    }
}

TEST(PlistRoundTrip, XmlDatesAreWholeSecondsTowardThePast) {
    // Rounding goes down, not toward zero: 10.75 becomes 10, while -10.25 becomes -11 where plain
    // truncation would give -10. The third date lies 1e6 seconds, about eleven and a half days,
    // before the earliest date that is written, so it comes back as that earliest date.
    auto back = reread(to_xml(Value::array({Value::date(10.75), Value::date(-10.25), Value::date(-62135596800.0 - 978307200.0 - 1e6)})));
    ASSERT_TRUE(back);
    const Array& dates = *back->as_array();
    EXPECT_EQ(dates[0].as_date(), 10.0);
    EXPECT_EQ(dates[1].as_date(), -11.0);
    EXPECT_EQ(dates[2].as_date(), -62135596800.0 - 978307200.0) << "clamped to the first day of year 1";
    // Date values count seconds from the start of 2001 in UTC, so zero must be spelled as exactly
    // that moment.
    EXPECT_NE(to_xml(Value::date(0)).find("<date>2001-01-01T00:00:00Z</date>"), std::string::npos);

    // Beyond the 32-bit seconds that libplist's own date accessor is limited to.
    auto far = parse(bytes_of("<plist><array><date>1869-01-03T08:16:32Z</date>"
                              "<date>2199-08-20T01:10:11Z</date></array></plist>"));
    ASSERT_TRUE(far);
    // Both results lie outside the signed 32-bit range of -2147483648 to 2147483647, so a reader
    // that narrowed the seconds on the way would return other numbers.
    EXPECT_EQ((*far->as_array())[0].as_date(), -4165314208.0);
    EXPECT_EQ((*far->as_array())[1].as_date(), 6268237811.0);
}

// libplist's writer stores equal strings once: many copies of one string make a
// small binary list of much more text. It reads back as far as the limits allow
// such swelling.
TEST(PlistRoundTrip, RepeatedTextReadsBackFromItsSmallBinaryForm) {
    // One character outside ASCII is enough to have the whole string stored as UTF-16. Each copy
    // is 200 + 1 = 201 units, counted at 3 bytes each: 603 bytes, or 603000 for the thousand
    // copies.
    Array copies(1000, Value::string(std::string(200, 'x') + "\xe1\x8c\x93"));
    Value many = Value::array(std::move(copies));
    std::string binary = to_binary(many);
    ASSERT_LT(binary.size(), 5000u);
    Limits limits;
    // The tree holds 1001 values, the array and its 1000 strings. The second parse succeeds under
    // this same limit, so it is the byte allowance that makes the first one fail.
    limits.max_objects = 1001;
    // Stored as UTF-16, each copy counts 3 bytes per unit: 603000 bytes.
    EXPECT_FALSE(parse(bytes_of(binary), limits)) << "from a list of a few thousand bytes";
    // 2^24 / 16 = 1048576, which is above the 603000 bytes counted for the copies, so the same
    // input is now accepted.
    limits.max_bytes = std::size_t(1) << 24;  // a sixteenth: 1 MiB
    auto back = parse(bytes_of(binary), limits);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == many);
}

TEST(PlistRoundTrip, KeyOrderIsTheFilesOrder) {
    const char* xml =
        "<plist><dict><key>zulu</key><integer>1</integer><key>alpha</key><integer>2</integer>"
        "<key>mike</key><dict><key>b</key><true/><key>a</key><false/></dict></dict></plist>";
    auto value = parse(bytes_of(xml));
    ASSERT_TRUE(value);
    // A Dictionary is a sequence of entries, so positions can be checked directly. Neither this
    // list nor the nested one is alphabetical, and sorting on the way in would change entries[0]
    // to "alpha".
    const Dictionary& entries = *value->as_dictionary();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "zulu");
    EXPECT_EQ(entries[1].key, "alpha");
    EXPECT_EQ(entries[2].key, "mike");
    EXPECT_EQ((*entries[2].value.as_dictionary())[0].key, "b");

    auto binary = reread(to_binary(*value));
    ASSERT_TRUE(binary);
    EXPECT_TRUE(*binary == *value) << "binary keeps the order too";
}

TEST(PlistRoundTrip, RepeatedKeysKeepFirstPlaceAndLastValue) {
    const char* xml =
        "<plist><dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
        "<key>a</key><integer>3</integer></dict></plist>";
    // The repeated key keeps position 0, where it first stood, and takes the value 3, which came
    // last. An order of b, a or a value of 1 for "a" would both fail.
    Value expected = Value::dictionary({{"a", Value::integer(3)}, {"b", Value::integer(2)}});
    auto from_xml = parse(bytes_of(xml));
    ASSERT_TRUE(from_xml);
    EXPECT_TRUE(*from_xml == expected);

    // libplist keeps both entries of a binary dictionary; the reader folds them alike.
    BinaryBuilder builder;
    std::uint64_t a = builder.ascii("a"), b = builder.ascii("b");
    std::uint64_t one = builder.integer(1), two = builder.integer(2), three = builder.integer(3);
    // The same key reference is listed twice, so the file really contains three entries: a=1, b=2,
    // a=3. Folding must turn them into the two that the XML reader gave.
    std::uint64_t dict = builder.dictionary({a, b, a}, {one, two, three});
    auto binary = builder.build(dict);
    auto from_binary = parse(binary);
    ASSERT_TRUE(from_binary);
    EXPECT_TRUE(*from_binary == expected);

    // Large dictionaries take the indexed path.
    std::string many = "<plist><dict>";
    for (int i = 0; i < 40; ++i) many += "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
    std::vector<std::uint64_t> keys, values;
    BinaryBuilder wide;
    // Keys k0 to k39 are followed by a second reference to keys[5] with the value -5, which makes
    // 41 entries. After folding 40 remain: k5 stays at index 5 but now holds -5, and k39 is still
    // at index 39, so nothing moved up or was added at the end.
    for (int i = 0; i < 40; ++i) keys.push_back(wide.ascii("k" + std::to_string(i)));
    for (int i = 0; i < 40; ++i) values.push_back(wide.integer(i));
    keys.push_back(keys[5]);
    values.push_back(wide.integer(-5));
    std::uint64_t wide_dict = wide.dictionary(keys, values);
    auto folded = parse(wide.build(wide_dict));
    ASSERT_TRUE(folded);
    ASSERT_EQ(folded->as_dictionary()->size(), 40u);
    EXPECT_EQ((*folded->as_dictionary())[5].value.as_int64(), -5);
    EXPECT_EQ((*folded->as_dictionary())[39].key, "k39");
}

TEST(PlistRoundTrip, XmlSpellsUidAsOneEntryDictionary) {
    auto uid = parse(bytes_of("<plist><dict><key>CF$UID</key><integer>12</integer></dict></plist>"));
    ASSERT_TRUE(uid);
    // The dictionary disappears in reading: the result is a Uid itself and not a container with
    // one entry.
    EXPECT_EQ(uid->as_uid(), 12u);
    auto plain = parse(bytes_of("<plist><dict><key>CF$UID</key><string>12</string></dict></plist>"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->kind(), Kind::Dictionary) << "only an integer under the key spells a Uid";
}

TEST(PlistRoundTrip, UnwritableValuesAnswerEmpty) {
    // The length is passed explicitly because building the string from the literal alone would
    // stop at the zero byte and leave a valid "a".
    Value nul_in_string = Value::array({Value::string(std::string("a\0b", 3))});
    EXPECT_EQ(to_xml(nul_in_string), "");
    EXPECT_EQ(to_binary(nul_in_string), "");
    Value nul_in_key = Value::dictionary({{std::string("k\0", 2), Value::boolean(true)}});
    EXPECT_EQ(to_xml(nul_in_key), "");
    EXPECT_EQ(to_binary(nul_in_key), "");
    // The literal is split because a hex escape takes in all hex digits that follow, and the "e"
    // of "era" is one. Byte 0x95 is a UTF-8 continuation byte with no lead byte before it, so the
    // string is invalid.
    Value not_utf8 = Value::array({Value::string("ca\x95" "era")});
    EXPECT_EQ(to_xml(not_utf8), "");
    EXPECT_EQ(to_binary(not_utf8), "") << "libplist would write it cut short";
    // Byte 0xff cannot occur in UTF-8 at all. Keys have to meet the same rule as string values.
    Value key_not_utf8 = Value::dictionary({{"\xff", Value::boolean(true)}});
    EXPECT_EQ(to_xml(key_not_utf8), "");
    EXPECT_EQ(to_binary(key_not_utf8), "");

    // The empty array is level one and each pass wraps one more around it, which gives
    // depth_ceiling + 1 nested arrays. With a ceiling of 3 the result would be four arrays deep.
    Value deep = Value::array();
    for (int i = 0; i < depth_ceiling; ++i) deep = Value::array({std::move(deep)});
    EXPECT_EQ(to_xml(deep), "") << "one level beyond the ceiling";
    EXPECT_EQ(to_binary(deep), "");
    // Taking the child out of the outermost array removes exactly one level, so this tree sits
    // right at the ceiling and has to be written. The pair of checks pins the boundary from both
    // sides.
    Value within = std::move((*deep.as_array())[0]);
    EXPECT_FALSE(to_xml(within).empty());
    EXPECT_FALSE(to_binary(within).empty());
    Limits roomy;
    // The reader has a depth limit of its own in Limits. It is set to the writer's ceiling here so
    // that the deepest tree that can be written can also be read.
    roomy.max_depth = depth_ceiling;
    roomy.max_objects = std::size_t(1) << 20;
    auto back = parse(bytes_of(to_binary(within)), roomy);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == within);
}
