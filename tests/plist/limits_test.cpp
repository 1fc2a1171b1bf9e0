#include <gtest/gtest.h>

#include <string>

#include "plist/plist.h"
#include "plist_test_support.h"

using namespace plist;
using plist_test::BinaryBuilder;
using plist_test::binary_chain;
using plist_test::bytes_of;
using plist_test::xml_chain;

namespace {

int depth_of(const Value& value) {
    int depth = 0;
    const Value* at = &value;
    while (at->as_array() && !at->as_array()->empty()) {
        ++depth;
        at = &at->as_array()->front();
    }
    return depth;
}

Limits with_depth(int depth) {
    Limits limits;
    limits.max_depth = depth;
    return limits;
}

Limits with_objects(std::size_t objects) {
    Limits limits;
    limits.max_objects = objects;
    return limits;
}

}  // namespace

// Far beyond where libplist itself fails: it crashes freeing a million-deep XML
// tree and overflows its stack parsing a 100,000-deep binary one. Size and object
// limits are lifted so that only the depth check stands between them and libplist.
TEST(PlistLimits, DeepNestingIsRefusedBeforeParsing) {
    Limits roomy;
    roomy.max_bytes = std::size_t(1) << 30;
    roomy.max_objects = std::size_t(1) << 30;
    EXPECT_FALSE(parse(bytes_of(xml_chain(1000000)), roomy));
    EXPECT_FALSE(parse(binary_chain(100000), roomy));
    roomy.max_depth = 1 << 30;
    EXPECT_FALSE(parse(binary_chain(100000), roomy)) << "no Limits lift the ceiling";
    EXPECT_FALSE(parse(bytes_of(xml_chain(1000000)), roomy));
    // And with the defaults.
    EXPECT_FALSE(parse(bytes_of(xml_chain(1000000))));
    EXPECT_FALSE(parse(binary_chain(100000)));
}

TEST(PlistLimits, DepthUpToTheLimitParses) {
    for (int limit : {128, 5, 1}) {
        SCOPED_TRACE(limit);
        Limits limits = with_depth(limit);
        auto xml = parse(bytes_of(xml_chain(limit)), limits);
        ASSERT_TRUE(xml);
        EXPECT_EQ(depth_of(*xml), limit);
        auto binary = parse(binary_chain(limit), limits);
        ASSERT_TRUE(binary);
        EXPECT_TRUE(*binary == *xml);
        EXPECT_FALSE(parse(bytes_of(xml_chain(limit + 1)), limits));
        EXPECT_FALSE(parse(binary_chain(limit + 1), limits));
    }
    Limits deepest = with_depth(1 << 30);
    deepest.max_objects = std::size_t(1) << 20;  // a deep chain is a lot of depth work
    EXPECT_TRUE(parse(binary_chain(depth_ceiling), deepest));
    EXPECT_FALSE(parse(binary_chain(depth_ceiling + 1), deepest));

    // Depth 0 leaves scalar roots only; a negative limit counts as 0.
    for (int limit : {0, -5}) {
        EXPECT_TRUE(parse(bytes_of("<plist><true/></plist>"), with_depth(limit)));
        EXPECT_FALSE(parse(bytes_of("<plist><array/></plist>"), with_depth(limit)));
        EXPECT_FALSE(parse(binary_chain(1), with_depth(limit)));
    }
}

TEST(PlistLimits, DepthCountsSharedContainersWhereverTheyAppear) {
    // A chain of three arrays shared at two depths: under the root and one level lower.
    BinaryBuilder builder;
    std::uint64_t leaf = builder.boolean(true);
    std::uint64_t c3 = builder.array({leaf});
    std::uint64_t c2 = builder.array({c3});
    std::uint64_t c1 = builder.array({c2});
    std::uint64_t holder = builder.array({c1});
    std::uint64_t root = builder.array({c1, holder});
    auto list = builder.build(root);
    EXPECT_TRUE(parse(list, with_depth(5)));
    EXPECT_FALSE(parse(list, with_depth(4))) << "the second copy of c1 sits one level deeper";
}

TEST(PlistLimits, ObjectCountIncludesKeysAndEveryCopy) {
    // An array of 9 values: 10 objects.
    std::string xml = "<plist><array>";
    for (int i = 0; i < 9; ++i) xml += "<integer>1</integer>";
    xml += "</array></plist>";
    EXPECT_TRUE(parse(bytes_of(xml), with_objects(10)));
    EXPECT_FALSE(parse(bytes_of(xml), with_objects(9)));

    // A dictionary of 2 entries: the root, 2 keys and 2 values.
    const char* dict = "<plist><dict><key>a</key><true/><key>b</key><false/></dict></plist>";
    EXPECT_TRUE(parse(bytes_of(dict), with_objects(5)));
    EXPECT_FALSE(parse(bytes_of(dict), with_objects(4)));

    // One inner array of 3 values referenced 4 times: 1 + 4 * (1 + 3) = 17 objects.
    BinaryBuilder builder;
    std::uint64_t t = builder.boolean(true);
    std::uint64_t inner = builder.array({t, t, t});
    std::uint64_t root = builder.array({inner, inner, inner, inner});
    auto list = builder.build(root);
    auto value = parse(list, with_objects(17));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->as_array()->size(), 4u);
    EXPECT_TRUE((*value->as_array())[3] == (*value->as_array())[0]);
    EXPECT_FALSE(parse(list, with_objects(16)));
}

// libplist's binary parser pays for every object in proportion to its depth, so a
// binary list may hold at most 16 * max_objects of depth summed over its objects.
TEST(PlistLimits, BinaryDepthWorkIsBounded) {
    // A chain of 20 arrays ending in an array of n trues: 21 + n objects, the trues
    // at depth 21, the arrays at depths 1 to 20 (the root at 0): 210 + 21 * n.
    auto chain_of = [](int n) {
        BinaryBuilder builder;
        for (int i = 0; i < 20; ++i) builder.array({std::uint64_t(i + 1)});
        std::uint64_t t = std::uint64_t(21);
        builder.array(std::vector<std::uint64_t>(std::size_t(n), t));
        builder.boolean(true);
        return builder.build(0);
    };
    Limits limits = with_objects(100);  // depth work up to 1600
    EXPECT_TRUE(parse(chain_of(66), limits)) << "210 + 21 * 66 = 1596";
    EXPECT_FALSE(parse(chain_of(67), limits)) << "210 + 21 * 67 = 1617";
    auto xml = parse(bytes_of(to_xml(*parse(chain_of(66), limits))), limits);
    EXPECT_TRUE(xml) << "XML is not bound by depth work";
}

// Text and data shared among references count once per reference, as libplist
// copies them: a megabyte string referenced 4000 times would take 4 GB. They may
// come to max_bytes, but to no more than 16 times the list's size or a sixteenth of
// max_bytes, whichever is more.
TEST(PlistLimits, BinaryTextAndDataCountPerReference) {
    auto shared = [](std::size_t size, int references, bool data) {
        BinaryBuilder builder;
        builder.array(std::vector<std::uint64_t>(std::size_t(references), 1));
        std::vector<std::uint8_t> object{std::uint8_t(data ? 0x4F : 0x5F), 0x13};
        plist_test::put_big_endian(object, size, 8);
        object.insert(object.end(), size, 'a');
        builder.add(object);
        return builder.build(0);
    };
    Limits limits;
    limits.max_bytes = 1000;
    for (bool data : {false, true}) {
        EXPECT_TRUE(parse(shared(100, 10, data), limits)) << "1000 bytes";
        EXPECT_FALSE(parse(shared(100, 11, data), limits)) << "1100 bytes";
    }
    EXPECT_FALSE(parse(shared(1000000, 4000, false))) << "4 GB from a 1 MB file";

}

TEST(PlistLimits, SizeLimitIsExact) {
    std::string xml = "<plist><string>x</string></plist>";
    Limits limits;
    limits.max_bytes = xml.size();
    EXPECT_TRUE(parse(bytes_of(xml), limits));
    limits.max_bytes = xml.size() - 1;
    EXPECT_FALSE(parse(bytes_of(xml), limits));

    // The default is 1 MiB.
    std::string padded = "<plist><string>x</string></plist>";
    padded.resize(std::size_t(1) << 20, ' ');
    EXPECT_TRUE(parse(bytes_of(padded)));
    padded += ' ';
    EXPECT_FALSE(parse(bytes_of(padded)));
}
