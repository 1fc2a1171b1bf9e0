/*
 * Feeds damaged or foreign input to parse and parse_dictionary and expects no value back. Text
 * cases come from a table, random bytes from a seeded generator, and truncated ones from a list
 * that is first shown to parse whole. Broken binary lists are either a sound small list with one
 * edit or objects assembled by BinaryBuilder, gathered in one vector and parsed at the end. The
 * last test marks the boundary: a sound list whose root is no dictionary is refused by
 * parse_dictionary alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "plist/plist.h"
#include "plist_test_support.h"

using namespace plist;
using plist_test::BinaryBuilder;
using plist_test::bytes_of;

namespace {

// The input is a std::string and not a C string so that a case can hold a NUL byte, given an
// explicit length. The label is printed when the case fails.
struct TextCase {
    const char* what;
    std::string input;
};

// The trailer is the last 32 bytes, and `at` counts from its start: byte 6 is the offset size and
// byte 7 the reference size.
void set_trailer_byte(std::vector<std::uint8_t>& list, std::size_t at, std::uint8_t value) {
    list[list.size() - 32 + at] = value;
}

// Writes eight bytes, highest first. The fields start at 8 (object count), 16 (top object) and 24
// (start of the offset table).
void set_trailer_field(std::vector<std::uint8_t>& list, std::size_t at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) list[list.size() - 32 + at + i] = std::uint8_t(value >> (56 - 8 * i));
}

// A sound binary list holding an array of two strings: the base the broken ones start from.
std::vector<std::uint8_t> small_binary() {
    // With one-byte references and offsets the layout is fixed, and the edits below rely on it:
    // array at bytes 8 to 10, "one" at 11, "two" at 15, offset table at 19 to 21, trailer at 22,
    // 54 bytes in all. The array is added first and names objects 1 and 2 ahead of their creation,
    // so the order of these calls matters.
    BinaryBuilder builder(1, 1);
    std::uint64_t root = builder.array({1, 2});
    builder.ascii("one");
    builder.ascii("two");
    return builder.build(root);
}

}  // namespace

TEST(PlistMalformed, TextThatIsNoListAnswersNothing) {
    const TextCase cases[] = {
        {"empty", ""},
        {"whitespace", "  \n\t "},
        {"prose", "hello world"},
        {"json", "{\"a\": 1}"},
        {"html", "<html><body>hi</body></html>"},
        {"unclosed root", "<plist><dict><key>a</key><true/>"},
        {"truncated scalar", "<plist><integer>1</integer>"},
        {"mismatched close", "<plist><array><true/></dict></plist>"},
        {"close without open", "</plist>"},
        {"cdata between elements", "<plist><array><![CDATA[x]]><true/></array></plist>"},
        {"internal dtd subset", "<!DOCTYPE plist [ <!ENTITY e 'x'> ]><plist><string>&e;</string></plist>"},
        {"dtd subset hiding elements", "<!DOCTYPE x [ <array><array><true/></array></array> ]><plist><false/></plist>"},
        {"quote left open in a tag", "<plist><array a=\"x><true/></array></plist>"},
        {"nul byte", std::string("<plist><string>a\0b</string></plist>", 35)},
        {"unterminated comment", "<plist><!-- <true/></plist>"},
        {"ambiguous comment", "<plist><array><!--><true/>--></array></plist>"},
        {"unterminated cdata", "<plist><string><![CDATA[abc</string></plist>"},
        {"empty processing instruction", "<?><plist><true/></plist>"},
        {"space after <", "< plist><true/></plist>"},
        {"lone < after the root", "<plist><true/></plist><"},
        {"unknown declaration", "<!ELEMENT plist ANY><plist><true/></plist>"},
        {"unknown element", "<plist><array><foo/></array></plist>"},
        {"bare ampersand", "<plist><string>a & b</string></plist>"},
        {"string not UTF-8", "<plist><string>\xff\xfe</string></plist>"},
        {"key not UTF-8", "<plist><dict><key>a\x95" "b</key><true/></dict></plist>"},
        {"overlong UTF-8", "<plist><string>\xc0\xaf</string></plist>"},
        {"UTF-8 surrogate", "<plist><string>\xed\xa0\x80</string></plist>"},
        {"UTF-8 above U+10FFFF", "<plist><string>\xf4\x90\x80\x80</string></plist>"},
        {"UTF-8 cut short", "<plist><string>\xe2\x9c</string></plist>"},
        {"binary magic alone", "bplist00"},
        {"binary magic and text", "bplist00<plist><true/></plist>                                "},
    };
    for (const TextCase& c : cases) {
        EXPECT_FALSE(parse(bytes_of(c.input))) << c.what;
        EXPECT_FALSE(parse_dictionary(bytes_of(c.input))) << c.what;
    }
}

TEST(PlistMalformed, RandomBytesAnswerNothing) {
    // The fixed seed gives the same bytes on every run, so a reported round number is enough to
    // reproduce a failure.
    std::mt19937 random(20240601);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes(random() % 300);
        for (auto& b : bytes) b = std::uint8_t(random());
        // Raw, then dressed as each format so the checks behind the magic run too.
        std::vector<std::uint8_t> binary{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        binary.insert(binary.end(), bytes.begin(), bytes.end());
        std::string xml = "<plist><dict><key>";
        xml.append(bytes.begin(), bytes.end());
        EXPECT_FALSE(parse(bytes)) << round;
        EXPECT_FALSE(parse(binary)) << round;
        EXPECT_FALSE(parse(bytes_of(xml))) << round;
    }
}

TEST(PlistMalformed, EveryPrefixOfAListAnswersNothing) {
    Value sample = Value::dictionary({{"name", Value::string("Close")},
                                      {"frame", Value::array({Value::real(1.5), Value::integer(-2)})},
                                      {"on", Value::boolean(true)},
                                      {"blob", Value::data({1, 2, 3})}});
    std::string binary = to_binary(sample);
    // Without this check the loop below would also pass if the whole list were refused for some
    // other reason.
    ASSERT_TRUE(parse(bytes_of(binary)));
    for (std::size_t n = 0; n < binary.size(); ++n) {
        EXPECT_FALSE(parse(bytes_of(std::string_view(binary).substr(0, n)))) << "binary prefix of " << n;
    }
    std::string xml = to_xml(sample);
    ASSERT_TRUE(parse(bytes_of(xml)));
    // This is the end of the root's closing tag. The prefixes tried stop short of it, since a
    // longer one would hold the whole root element and could parse.
    std::size_t last_close = xml.rfind('>');
    for (std::size_t n = 0; n < last_close; ++n) {
        EXPECT_FALSE(parse(bytes_of(std::string_view(xml).substr(0, n)))) << "XML prefix of " << n;
    }
}

TEST(PlistMalformed, BrokenBinaryStructureAnswersNothing) {
    ASSERT_TRUE(parse(small_binary()));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> list;
    };
    std::vector<Case> cases;
    // Each case edits its own fresh copy, so one defect at a time is tested and none carries over
    // to the next.
    auto broken = [&](const char* what, auto change) {
        auto list = small_binary();
        change(list);
        cases.push_back({what, list});
    };
    broken("offset size 0", [](auto& l) { set_trailer_byte(l, 6, 0); });
    broken("offset size 9", [](auto& l) { set_trailer_byte(l, 6, 9); });
    broken("reference size 0", [](auto& l) { set_trailer_byte(l, 7, 0); });
    broken("no objects", [](auto& l) { set_trailer_field(l, 8, 0); });
    broken("more objects than the table holds", [](auto& l) { set_trailer_field(l, 8, 1ull << 62); });
    // Three objects have indexes 0 to 2, so 3 is the first one out of range.
    broken("top object out of range", [](auto& l) { set_trailer_field(l, 16, 3); });
    broken("table past the end", [](auto& l) { set_trailer_field(l, 24, l.size()); });
    broken("table inside the header", [](auto& l) { set_trailer_field(l, 24, 4); });
    // The three bytes before the trailer are the offset table, one per object. This turns the
    // root's offset from 8 into 2, inside the magic; the next case turns the second from 11 into
    // 240, in a list of 54 bytes.
    broken("offset into the header", [](auto& l) { l[l.size() - 32 - 3] = 2; });
    broken("offset past the objects", [](auto& l) { l[l.size() - 32 - 2] = 0xF0; });
    // Byte 8 is the array's marker and byte 9 its first reference, changed from 1 to 7.
    broken("reference out of range", [](auto& l) { l[9] = 7; });

    auto with_root = [&](const char* what, std::vector<std::uint8_t> root_object) {
        BinaryBuilder builder(1, 1);
        builder.add(std::move(root_object));
        builder.ascii("x");
        cases.push_back({what, builder.build(0)});
    };
    // 0xAF says that the count follows as an integer object, and 0x13 that it takes eight bytes:
    // here 0x1000, or 4096 references in a list of 54 bytes.
    with_root("count larger than the file", {0xAF, 0x13, 0, 0, 0, 0, 0, 0, 0x10, 0});
    // 0x55 marks a string, where only an integer may give the count.
    with_root("count with a bad size marker", {0xAF, 0x55, 1});
    // 0x12 promises four bytes of count but the object has one left, so the others would be taken
    // from the next object and the offset table.
    with_root("count cut off", {0xAF, 0x12, 0});

    {
        BinaryBuilder builder;
        builder.array({0});
        cases.push_back({"array holding itself", builder.build(0)});
    }
    {
        BinaryBuilder builder;
        std::uint64_t key = 1;
        builder.dictionary({key}, {0});
        builder.ascii("self");
        cases.push_back({"dictionary holding itself", builder.build(0)});
    }
    {
        BinaryBuilder builder;
        builder.array({1});
        builder.array({2});
        builder.array({0});
        cases.push_back({"cycle of three", builder.build(0)});
    }
    {
        // A hundred bytes that libplist would expand into 2^40 copies.
        BinaryBuilder builder;
        // Array i holds object i + 1 twice, so the copies double at each level: 1024 after ten
        // arrays, about 10^12 after forty. There is no cycle here, so a check for cycles alone
        // would let it through.
        for (int i = 0; i < 40; ++i) builder.array({std::uint64_t(i + 1), std::uint64_t(i + 1)});
        builder.boolean(true);
        cases.push_back({"shared containers doubling 40 times", builder.build(0)});
    }

    {
        // An ASCII string object holding a byte that is no character: libplist passes
        // it through, and its writer would cut the string there.
        BinaryBuilder builder;
        std::uint64_t key = builder.add({0x53, 'c', 0x95, 'a'});
        std::uint64_t value = builder.boolean(true);
        // The dictionary is added while build's argument is evaluated, before build lays out the
        // objects, so it is included and becomes the top object.
        cases.push_back({"key not UTF-8", builder.build(builder.dictionary({key}, {value}))});
    }

    // Takes raw object bytes, marker included, so that a key or value can be one the builder's own
    // methods would not write. The key becomes object 0, the value 1 and the dictionary 2.
    auto dictionary_of = [&](const char* what, std::vector<std::uint8_t> key_object,
                             std::vector<std::uint8_t> value_object) {
        BinaryBuilder builder;
        std::uint64_t key = builder.add(std::move(key_object));
        std::uint64_t value = builder.add(std::move(value_object));
        cases.push_back({what, builder.build(builder.dictionary({key}, {value}))});
    };
    // libplist stops on an assertion when it hands out a key holding a NUL.
    dictionary_of("key holding NUL", {0x53, 'a', 0, 'b'}, {0x09});
    // 0x62 is a UTF-16 string of two units, 'a' and NUL. The first zero byte is just the high half
    // of 'a'; only the unit 0x0000 is the NUL.
    dictionary_of("UTF-16 key holding NUL", {0x62, 0, 'a', 0, 0}, {0x09});
    dictionary_of("string value holding NUL", {0x51, 'k'}, {0x53, 'a', 0, 'b'});
    dictionary_of("key that is no string", {0x10, 0x01}, {0x09});
    // The count is 0x7F, 127 characters, while one is stored and the whole list is shorter than
    // that.
    dictionary_of("string longer than the objects", {0x51, 'k'}, {0x5F, 0x10, 0x7F, 'a'});

    for (const Case& c : cases) EXPECT_FALSE(parse(c.list)) << c.what;
}

TEST(PlistMalformed, RootOfAnotherKindFailsOnlyTheDictionaryVariant) {
    const char* roots[] = {"<plist><array><true/></array></plist>", "<plist><string>x</string></plist>",
                           "<plist><integer>3</integer></plist>", "<plist><true/></plist>"};
    for (const char* root : roots) {
        EXPECT_TRUE(parse(bytes_of(root))) << root;
        EXPECT_FALSE(parse_dictionary(bytes_of(root))) << root;
        // Converting the same root to binary checks that both formats draw the line at the same
        // place.
        std::string binary = to_binary(*parse(bytes_of(root)));
        EXPECT_TRUE(parse(bytes_of(binary))) << root;
        EXPECT_FALSE(parse_dictionary(bytes_of(binary))) << root;
    }
    // An empty dictionary is still an answer, in XML and in binary.
    EXPECT_TRUE(parse_dictionary(bytes_of("<plist><dict/></plist>")));
    EXPECT_TRUE(parse_dictionary(bytes_of(to_binary(Value::dictionary()))));
}
