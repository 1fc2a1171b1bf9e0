// The direct decoders against libplist: every list they take must read exactly as
// libplist reads it, and the lists writers produce must be theirs to take.
// Built with the library's sources, so that the two routes can be chosen.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "binary_layout.h"
#include "plist/plist.h"
#include "plist_test_support.h"
#include "reading.h"
#include "structure_check.h"
#include "value_builder.h"
#include "xml_decode.h"

using namespace plist;
using plist_test::bytes_of;

namespace {

// The value is taken from the builder only after the parse succeeds, so whatever was built before
// a failure is dropped with the builder and the caller sees nothing.
std::optional<Value> read_by(detail::Route route, std::string_view text) {
    detail::ValueBuilder builder;
    if (!detail::parse_within(bytes_of(text), detail::bounds_of({}), builder, route)) return std::nullopt;
    return builder.take();
}

// Both routes answer the same: equal values, or nothing from either.
::testing::AssertionResult routes_agree(std::string_view text) {
    // Agreement alone does not show which reader produced the direct_first answer; the tests ask
    // taken_directly for that separately.
    auto direct = read_by(detail::Route::direct_first, text);
    auto reference = read_by(detail::Route::libplist_only, text);
    // Once the has_value() results match, a set `direct` means `reference` is set too, so both can
    // be dereferenced. Two refusals count as agreement, and a list that only one route accepts
    // fails.
    if (direct.has_value() == reference.has_value() && (!direct || *direct == *reference))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "direct " << (direct ? to_xml(*direct) : "nothing") << "\nlibplist "
                                         << (reference ? to_xml(*reference) : "nothing") << "\nfor input\n"
                                         << text;
}

// Calls the structure checks and the plain XML decoder itself instead of going through
// parse_within, so that a list the direct readers decline shows up as false. Only the verdict
// matters here: anything built is thrown away.
bool taken_directly(std::string_view text) {
    detail::ValueBuilder builder;
    auto bytes = bytes_of(text);
    detail::Bounds bounds = detail::bounds_of({});
    // substr clamps to the text's length, so an input shorter than eight bytes is simply not equal
    // and goes to the XML branch.
    if (text.substr(0, 8) == "bplist00") {
        bool decodable = false;
        // Two conditions: the structure must fit the bounds, and the check must also have marked
        // the list as one the direct decoder can read.
        return detail::binary_structure_fits(bytes, bounds, decodable) && decodable;
    }
    // The structure check runs first, and && keeps the decoder from running on text that fails it.
    return detail::xml_structure_fits(bytes, bounds) &&
           detail::decode_plain_xml(text, bounds, builder) == detail::XmlDecode::built;
}

// Puts `value` in unescaped, so a case can carry markup, broken markup or two top-level elements
// while the text around it stays plain.
std::string plain_xml(std::string_view value) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n" +
           std::string(value) + "\n</plist>\n";
}

// Inputs near the edge of what the direct XML reader takes, each with the
// verdict expected of it.
struct XmlCase {
    // What stands between the plist tags; plain_xml adds the rest.
    const char* value;
    // False does not mean that the list is invalid, only that the direct reader must leave it
    // alone. Both routes must agree either way.
    bool direct;
};
// The edge can be narrower than what the type holds: the 18-digit 123456789012345678 is taken,
// while the 19-digit 1234567890123456789 is declined although it fits a signed 64-bit integer. The
// repeated key `a` is taken, so the direct reader has to resolve duplicates just as libplist does.
const XmlCase xml_cases[] = {
    {"<dict><key>com.apple.mobilesafari</key><true/><key>b</key><false/></dict>", true},
    {"<dict>\n\t<key>a</key>\n\t<string>x &amp; y &lt;z&gt; &quot;q&quot; &apos;</string>\n</dict>", true},
    {"<dict><key></key><string></string><key> sp </key><string>\t a \n</string></dict>", true},
    {"<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>", true},
    {"<array><integer>-0</integer><integer>123456789012345678</integer><integer>-7</integer></array>", true},
    {"<array><real>1.5</real><real>-0.0</real><real>1e5</real><real>2.5E-3</real><real>10</real></array>", true},
    {"<array><dict/><array/><dict><key>k</key><array><dict/></array></dict></array>", true},
    {"<string>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</string>", true},
    {"<integer>0x10</integer>", false},
    {"<integer>010</integer>", false},
    {"<integer>+5</integer>", false},
    {"<integer> 5</integer>", false},
    {"<integer>1234567890123456789</integer>", false},
    {"<real>nan</real>", false},
    {"<real>.5</real>", false},
    {"<real>1e400</real>", false},
    {"<string>&#65;</string>", false},
    {"<string>a<![CDATA[b]]>c</string>", false},
    {"<string>a<!-- c -->b</string>", false},
    {"<string>a\r\nb</string>", false},
    {"<string/>", false},
    {"<date>2001-01-01T00:00:00Z</date>", false},
    {"<data>QUJD</data>", false},
    {"<dict><key>CF$UID</key><integer>1</integer></dict>", false},
    {"<dict><key>a</key></dict>", false},
    {"<dict><string>a</string></dict>", false},
    {"<dict><key>a</key><true/>text</dict>", false},
    {"<string id=\"1\">a</string>", false},
    {"<true></true>", false},
    {"<dict></dict><dict></dict>", false},
};

TEST(DirectReading, PlainXmlIsTakenDirectlyAndReadsAsLibplistReadsIt) {
    for (const XmlCase& c : xml_cases) {
        std::string text = plain_xml(c.value);
        EXPECT_EQ(taken_directly(text), c.direct) << c.value;
        EXPECT_TRUE(routes_agree(text));
    }
    // Declarations and plist attributes written otherwise are no longer plain.
    for (const char* text : {"<?xml version=1.0?><plist><true/></plist>", "<?xml version=\"1.0?><plist><true/></plist>",
                             "<plist versio&n=\"1\"><true/></plist>", "<!-- c --><plist><true/></plist>",
                             "<plist><true/></plist>trailing", "<dict/>"}) {
        // These go in without plain_xml, because the declaration, the plist tag or the text around
        // it is what varies.
        EXPECT_FALSE(taken_directly(text)) << text;
        EXPECT_TRUE(routes_agree(text));
    }
}

TEST(DirectReading, BinaryFormsTakenDirectlyAreExactlyTheOnesLibplistReadsAlike) {
    using plist_test::BinaryBuilder;
    struct BinaryCase {
        // Printed on a failure, where the raw bytes would say little.
        const char* what;
        std::vector<std::uint8_t> object;
        bool direct;
    };
    // An object's first byte gives its type and size. In the last case 0x13 announces an integer
    // of 2^3 = 8 bytes but only one follows, so reading on would run through the dictionary and
    // into the offset table.
    const BinaryCase cases[] = {
        {"1-byte integer", {0x10, 0xFF}, true},
        {"8-byte negative integer", {0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, true},
        {"4-byte real", {0x22, 0x3F, 0xC0, 0x00, 0x00}, true},
        {"date", {0x33, 0x41, 0xC0, 0, 0, 0, 0, 0, 0}, true},
        {"2-byte uid", {0x81, 0x01, 0x00}, true},
        {"UTF-16 pair", {0x62, 0xD8, 0x3D, 0xDE, 0x00}, true},
        {"16-byte integer", {0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2}, false},
        {"8-byte uid", {0x87, 0, 0, 0, 1, 0, 0, 0, 0}, false},
        {"empty UTF-16 string", {0x60}, false},
        {"lone surrogate", {0x61, 0xD8, 0x3D}, false},
        {"ASCII object with invalid UTF-8", {0x52, 0xC3, 0x28}, false},
        {"null", {0x00}, false},
        {"integer cut by the table", {0x13, 0x01}, false},
    };
    for (const BinaryCase& c : cases) {
        BinaryBuilder list(1, 1);
        std::uint64_t key = list.ascii("k");
        std::uint64_t value = list.add(c.object);
        // 0xD1 is a dictionary of one pair, followed by a one-byte reference to the key and one to
        // the value. It is the third object added, hence number 2, which build() is given as the
        // top object.
        list.add({0xD1, std::uint8_t(key), std::uint8_t(value)});
        std::vector<std::uint8_t> bytes = list.build(2);
        // Copied by iterators because the bytes include zeros, which would end a C string early.
        std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(taken_directly(text), c.direct) << c.what;
        EXPECT_TRUE(routes_agree(text)) << c.what;
    }
}

// If a writer starts to produce a form that the direct readers decline, this fails even though
// libplist still reads the list correctly.
TEST(DirectReading, WhatTheWritersProduceIsTakenDirectly) {
    Dictionary entries;
    entries.push_back({"com.apple.mobilesafari", Value::boolean(true)});
    entries.push_back({"count", Value::integer(-42)});
    entries.push_back({"scale", Value::real(0.75)});
    // The key holds characters that XML must escape, and the value one outside the Basic
    // Multilingual Plane, which takes a surrogate pair in UTF-16.
    entries.push_back({"title \xe2\x82\xac & <more>", Value::string("caf\xc3\xa9 \xf0\x9f\x98\x80")});
    entries.push_back({"nested", Value::array({Value::dictionary(), Value::array(), Value::integer(7)})});
    Value value = Value::dictionary(std::move(entries));
    for (const std::string& text : {to_xml(value), to_binary(value)}) {
        EXPECT_TRUE(taken_directly(text)) << text;
        EXPECT_TRUE(routes_agree(text));
        // Comparing with the original value catches a mistake that both routes share, which
        // routes_agree cannot see.
        EXPECT_EQ(read_by(detail::Route::direct_first, text), value);
    }
}

// A small mutation campaign from every committed list and fixture: bytes changed,
// cut, repeated and markup inserted. SplitMix64, so it is the same everywhere.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : m_state(seed) {}
    // Each draw advances the state, so adding or removing a draw anywhere changes every mutation
    // after it.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Answers 0 for an empty range, which avoids a modulo by zero when mutate is working on an
    // empty text.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::size_t(next() % n); }

    std::string mutate(std::string text) {
        static const char* tokens[] = {"&amp;", "&#65;", "<![CDATA[x]]>", "<!-- -->", "<key>a</key>", "<true/>",
                                       "</dict>", "<dict/>", "-", "0", "\xc3\xa9", "\xff", " ", "\r", "CF$UID", "1e5"};
        for (std::size_t ops = 1 + below(2); ops > 0; --ops) {
            // May equal text.size(): an insertion there appends and an erase there removes
            // nothing. Only the overwrite below needs an existing byte, so it clamps the position.
            std::size_t at = below(text.size() + 1);
            switch (below(4)) {
            case 0:
                if (!text.empty()) text[std::min(at, text.size() - 1)] = char(next());
                break;
            case 1: text.insert(at, tokens[below(std::size(tokens))]); break;
            // erase stops at the end of the text: at position 8 of 10 bytes, a length of 6 removes
            // 2.
            case 2: text.erase(at, 1 + below(6)); break;
            default: text.insert(at, text.substr(below(text.size()), 1 + below(12))); break;
            }
        }
        return text;
    }

private:
    std::uint64_t m_state;
};

TEST(DirectReading, MutatedListsReadAlikeOnBothRoutes) {
    std::vector<std::string> seeds;
    for (const char* folder : {"valid", "crashers"}) {
        for (const auto& entry : std::filesystem::directory_iterator(plist_test::corpus_path(folder)))
            seeds.push_back(plist_test::file_contents(entry.path()));
    }
    for (const auto& entry : std::filesystem::directory_iterator(PLIST_SEEDS_DIR))
        seeds.push_back(plist_test::file_contents(entry.path()));
    for (const XmlCase& c : xml_cases) seeds.push_back(plain_xml(c.value));
    // Guards against seed folders that turn out nearly empty: xml_cases supplies 30 of the seeds,
    // so at least 61 must come from files.
    ASSERT_GT(seeds.size(), 90u);

    Mutator mutator(20270105);
    // Counts the mutants taken directly; the final check wants more than 1000 of the 40000, over
    // 2.5 percent.
    std::size_t direct = 0;
    // The untouched seeds go first, so a disagreement on one of them is not mistaken for the
    // effect of a mutation.
    for (const std::string& seed : seeds) ASSERT_TRUE(routes_agree(seed));
    for (int round = 0; round < 40000; ++round) {
        // mutate works on a copy, so changes do not pile up over the rounds: each mutant is one or
        // two edits away from a seed.
        std::string text = mutator.mutate(seeds[mutator.below(seeds.size())]);
        ASSERT_TRUE(routes_agree(text)) << "round " << round;
        direct += taken_directly(text);
    }
    // The campaign reaches the direct readers, not only libplist.
    EXPECT_GT(direct, 1000u);
}

}  // namespace
