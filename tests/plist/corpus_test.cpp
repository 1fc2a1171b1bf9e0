/*
 * Reads a folder of sample property lists, some valid and some that once crashed a reader, and
 * checks what comes out of each. A table gives the expected root of every file: a dictionary,
 * another value or nothing. The first test puts each file through four reading functions that must
 * agree with the table and each other, the second compares the table with the folders, and the
 * third looks at the contents of chosen files. Adding or removing a sample means changing its row
 * and the totals in the first test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "plist/plist.h"
#include "plist_test_support.h"

using namespace plist;
using plist_test::bytes_of;
using plist_test::corpus_path;
using plist_test::file_contents;

namespace {

// Three outcomes and not two, because the dictionary-only readers must turn away a good list with
// another root just as they do a bad one.
enum class Root { dictionary, other, nothing };

struct CorpusCase {
    // The path below the corpus folder, subfolder included, in the same form that the coverage
    // test builds from the directory listing.
    const char* name;
    Root root;
};

// What each corpus file reads as with the default limits. Every file answers a
// value or nothing; the six XML crashers that libplist alone reads anyway hold NUL
// bytes or leave elements open, which the structure check refuses.
const CorpusCase corpus_cases[] = {
    {"crashers/bplist-clusterfuzz-testcase-4766291097288704", Root::nothing},
    {"crashers/bplist-clusterfuzz-testcase-4930725262393344", Root::nothing},
    {"crashers/bplist-clusterfuzz-testcase-5421965105954816", Root::nothing},
    {"crashers/bplist-clusterfuzz-testcase-5556177727389696", Root::nothing},
    {"crashers/bplist-clusterfuzz-testcase-6557963011489792", Root::nothing},
    {"crashers/bplist-clusterfuzz-testcase-6605859144597504", Root::nothing},
    {"crashers/bplist-crash-0ce4dd483b645bc05ec45a97d285dcf1933ee840", Root::nothing},
    {"crashers/bplist-crash-0d59cdcb5c3416c2790612b78a631ce9f5622800", Root::nothing},
    {"crashers/bplist-crash-17d635ab460fef74df1ac7561f1253533a6359c5", Root::nothing},
    {"crashers/bplist-crash-33a67313fa7864cd627ef92d12017a127d342f28", Root::nothing},
    {"crashers/bplist-crash-39f1347115f8fe9ac25cdc9332e3fc5cd32c7f7b", Root::nothing},
    {"crashers/bplist-crash-4bd78175fe01d07c5ee90104fbc68d95dd092210", Root::nothing},
    {"crashers/bplist-crash-4c5404453bb7425aef9b953a5f6f3f0afcc48392", Root::nothing},
    {"crashers/bplist-crash-52775e25f6af20af351cd616834e602fc988a032", Root::nothing},
    {"crashers/bplist-crash-6d1399685b745d3d49fadc91072fabcdde8d16fa", Root::nothing},
    {"crashers/bplist-crash-94b3725900d63c6258448fd757559c81002de9c9", Root::nothing},
    {"crashers/bplist-crash-a47195acbabc3f5b2cda9c6ebda42f2afc1cc5af", Root::nothing},
    {"crashers/bplist-crash-ce852bae6aeeffc4698a93660236f1b995ce966e", Root::nothing},
    {"crashers/bplist-crash-daddb6e82e3d1ed76e20e4131462f5247a6fb131", Root::nothing},
    {"crashers/bplist-crash-f21be4ebce7f9c337bf96b93cec7e252f5c75a21", Root::nothing},
    {"crashers/bplist-crash-f779dafccc0164684d1a264976e56037188b40e2", Root::nothing},
    {"crashers/bplist-leak-96fb453b3ba18d31e164831795a708183b5a0dac", Root::nothing},
    {"crashers/bplist-leak-acb3c00a83d7635638a476a4e70fc1f1caa1a5b1", Root::nothing},
    {"crashers/bplist-leak-fe2cd4b1f67e0c9b21e6225a4fb4ca19eab80074", Root::nothing},
    {"crashers/xplist-clusterfuzz-testcase-4516959125241856", Root::nothing},
    {"crashers/xplist-clusterfuzz-testcase-4634751103139840", Root::nothing},
    {"crashers/xplist-clusterfuzz-testcase-4663876528373760", Root::other},
    {"crashers/xplist-clusterfuzz-testcase-5799076113154048", Root::nothing},
    {"crashers/xplist-clusterfuzz-testcase-5922404220010496", Root::nothing},
    {"crashers/xplist-clusterfuzz-testcase-6015098361479168", Root::nothing},
    {"crashers/xplist-clusterfuzz-testcase-6043836860071936", Root::nothing},
    {"crashers/xplist-clusterfuzz-testcase-6047509906456576", Root::nothing},
    {"crashers/xplist-clusterfuzz-testcase-6056412121661440", Root::nothing},
    {"crashers/xplist-clusterfuzz-testcase-6482601374121984", Root::nothing},
    {"crashers/xplist-crash-09788d7acb46b4b177422f9c4ee54556a3ad1f17", Root::nothing},
    {"crashers/xplist-crash-155c60d5c4b2778110fb4a633caa7d64eb9b99c1", Root::nothing},
    {"crashers/xplist-crash-348c909a0b3532977185f551eb5d2ed04e694883", Root::other},
    {"crashers/xplist-crash-7bc172e27a2b1d4fcaf031f59d1f08fb83081e4a", Root::nothing},
    {"crashers/xplist-crash-80c28b0e2a446665e68927dd4441c10c9a68e64e", Root::nothing},
    {"crashers/xplist-crash-8acf177da60ecf13c36d0da1b8e25de891980ea6", Root::nothing},
    {"crashers/xplist-crash-94276cf69a50e78dd6cdf079c208cb80f357cd33", Root::nothing},
    {"crashers/xplist-crash-9ddb891a0ec42401eb4629e6b99e01aef7909eb9", Root::nothing},
    {"crashers/xplist-crash-a8b44e1f5be4f75f00a937016ec5405bce77a0f9", Root::nothing},
    {"crashers/xplist-crash-da39a3ee5e6b4b0d3255bfef95601890afd80709", Root::nothing},
    {"crashers/xplist-crash-f03c680ee1c4d84c28e731752df77a61e213a24d", Root::nothing},
    {"crashers/xplist-leak-47b0a9f21d3affab6cfc898e5140bb53265ada07", Root::nothing},
    {"crashers/xplist-leak-4c81aae70b20d9b9408b78d40999a54205bdcfb7", Root::nothing},
    {"crashers/xplist-leak-53bc466851eda790bd891733da5db0a7482886bf", Root::nothing},
    {"valid/1.plist", Root::dictionary},
    {"valid/2.plist", Root::dictionary},
    {"valid/3.plist", Root::dictionary},
    {"valid/4.plist", Root::dictionary},
    {"valid/5.plist", Root::nothing},
    {"valid/6.plist", Root::nothing},  // 4001 objects: more than the default allows
    {"valid/7.plist", Root::dictionary},
    {"valid/amp.plist", Root::nothing},
    {"valid/cdata.plist", Root::dictionary},
    {"valid/data.bplist", Root::dictionary},
    {"valid/dictref1byte.bplist", Root::dictionary},
    {"valid/dictref2bytes.bplist", Root::dictionary},
    {"valid/dictref3bytes.bplist", Root::dictionary},
    {"valid/dictref4bytes.bplist", Root::dictionary},
    {"valid/dictref5bytes.bplist", Root::dictionary},
    {"valid/dictref6bytes.bplist", Root::dictionary},
    {"valid/dictref7bytes.bplist", Root::dictionary},
    {"valid/dictref8bytes.bplist", Root::dictionary},
    {"valid/empty_keys.plist", Root::dictionary},
    {"valid/entities.plist", Root::dictionary},
    {"valid/hex.plist", Root::other},
    {"valid/invalid_tag.plist", Root::nothing},
    {"valid/malformed_dict.bplist", Root::nothing},
    {"valid/off1byte.bplist", Root::dictionary},
    {"valid/off2bytes.bplist", Root::dictionary},
    {"valid/off3bytes.bplist", Root::dictionary},
    {"valid/off4bytes.bplist", Root::dictionary},
    {"valid/off5bytes.bplist", Root::dictionary},
    {"valid/off6bytes.bplist", Root::dictionary},
    {"valid/off7bytes.bplist", Root::dictionary},
    {"valid/off8bytes.bplist", Root::dictionary},
    {"valid/offxml.plist", Root::dictionary},
    {"valid/order.bplist", Root::dictionary},
    {"valid/order.plist", Root::dictionary},
    {"valid/recursion.bplist", Root::nothing},
    {"valid/signed.bplist", Root::other},
    {"valid/signed.plist", Root::other},
    {"valid/signedunsigned.bplist", Root::other},
    {"valid/signedunsigned.plist", Root::other},
    {"valid/uid.bplist", Root::other},
    {"valid/unsigned.bplist", Root::other},
    {"valid/unsigned.plist", Root::other},
};

Root root_of(const std::optional<Value>& value) {
    // Has to come first, since an empty result has no kind to ask for.
    if (!value) return Root::nothing;
    return value->kind() == Kind::Dictionary ? Root::dictionary : Root::other;
}

}  // namespace

TEST(PlistCorpus, EveryFileAnswersItsValueOrNothing) {
    int dictionaries = 0, others = 0, nothings = 0;
    for (const CorpusCase& c : corpus_cases) {
        // Adds the file's name to any failure reported inside this pass of the loop.
        SCOPED_TRACE(c.name);
        std::string path = corpus_path(c.name);
        // Without this check a misspelt name in a row that expects nothing would pass, since a
        // missing file reads as nothing too.
        ASSERT_TRUE(std::filesystem::exists(path));
        auto read = read_file(path);
        EXPECT_EQ(root_of(read), c.root);
        std::string contents = file_contents(path);
        auto parsed = parse(bytes_of(contents));
        // An assertion and not an expectation: the comparison below dereferences both results
        // after testing only one, which is sound once both are known to be present or absent
        // together.
        ASSERT_EQ(parsed.has_value(), read.has_value()) << "reading a file and parsing its bytes agree";
        if (parsed) {
            EXPECT_TRUE(*parsed == *read);
        }
        // These readers answer only when the root is a dictionary. For a row marked other they
        // give nothing, although the general readers above return a value.
        EXPECT_EQ(read_dictionary_file(path).has_value(), c.root == Root::dictionary);
        EXPECT_EQ(parse_dictionary(bytes_of(contents)).has_value(), c.root == Root::dictionary);
        // Each comparison adds 0 or 1. The counts come from the table and not from the results, so
        // they catch an edit to the rows, such as an expectation changed to suit a new behaviour.
        dictionaries += c.root == Root::dictionary;
        others += c.root == Root::other;
        nothings += c.root == Root::nothing;
    }
    // 28 + 10 + 52 makes 90 rows. The totals also catch a row entered twice, which the sets in the
    // next test would merge.
    EXPECT_EQ(dictionaries, 28);
    EXPECT_EQ(others, 10);
    EXPECT_EQ(nothings, 52);
}

TEST(PlistCorpus, TableCoversEveryCommittedFile) {
    std::set<std::string> listed;
    for (const CorpusCase& c : corpus_cases) listed.insert(c.name);
    std::set<std::string> present;
    for (const char* folder : {"valid", "crashers"}) {
        // Lists one level only, so a folder placed inside valid or crashers would itself count as
        // an entry and need a row.
        for (const auto& entry : std::filesystem::directory_iterator(corpus_path(folder))) {
            present.insert(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    // Equality works in both directions: a file with no row and a row with no file each fail the
    // test.
    EXPECT_EQ(listed, present);
}

TEST(PlistCorpus, ValuesReadAsWritten) {
    auto order = read_file(corpus_path("valid/order.plist"));
    ASSERT_TRUE(order);
    ASSERT_EQ(order->as_dictionary()->size(), 2u);
    // Sorting would put foo first, so the order seen here can only come from the file.
    EXPECT_EQ((*order->as_dictionary())[0].key, "test") << "the file's key order, not sorted";
    EXPECT_EQ((*order->as_dictionary())[1].key, "foo");

    // The binary twin shares one array among three references; each is a copy.
    auto order_binary = read_file(corpus_path("valid/order.bplist"));
    ASSERT_TRUE(order_binary);
    EXPECT_TRUE(*order_binary == *order);

    auto mixed = read_file(corpus_path("valid/signedunsigned.plist"));
    ASSERT_TRUE(mixed && mixed->as_array());
    // Refers into mixed, which must stay alive and unchanged while the numbers are read.
    const Array& numbers = *mixed->as_array();
    ASSERT_EQ(numbers.size(), 5u);
    EXPECT_EQ(numbers[0].as_int64(), -1);
    // This is 2^64 - 1, which has the same 64 bits as the -1 before it. The value must remember
    // its sign, or the two elements would read alike.
    EXPECT_EQ(numbers[1].as_uint64(), 18446744073709551615ull);
    EXPECT_FALSE(numbers[1].as_int64()) << "an unsigned value above INT64_MAX stays unsigned";
    // The largest signed value, 2^63 - 1, still reads as signed; the last element, one higher at
    // 2^63, is the smallest that needs the unsigned form.
    EXPECT_EQ(numbers[2].as_int64(), INT64_MAX);
    EXPECT_EQ(numbers[3].as_int64(), INT64_MIN);
    // A negative number has no unsigned reading and gives nothing, where a plain cast would turn
    // INT64_MIN into 2^63, the value of the next element.
    EXPECT_FALSE(numbers[3].as_uint64());
    EXPECT_EQ(numbers[4].as_uint64(), 9223372036854775808ull);

    // The binary twins: 8-byte integers are signed, 16-byte ones unsigned.
    for (const char* name : {"signedunsigned", "signed", "unsigned"}) {
        auto binary = read_file(corpus_path(std::string("valid/") + name + ".bplist"));
        auto xml = read_file(corpus_path(std::string("valid/") + name + ".plist"));
        ASSERT_TRUE(binary && xml) << name;
        // The XML form spells out the sign, so equality shows that the binary reader took it
        // correctly from the width of the integer.
        EXPECT_TRUE(*binary == *xml) << name;
    }

    // A large list reads once the limits allow for it.
    Limits large;
    // The list holds 4000 numbers, and the array itself counts as one more object, making 4001.
    // The table expects nothing for the same file because it is read there with the default
    // limits.
    large.max_objects = 5000;
    auto many = read_file(corpus_path("valid/6.plist"), large);
    ASSERT_TRUE(many && many->as_array());
    EXPECT_EQ(many->as_array()->size(), 4000u);
    // The last number equals the element count, so a list cut short or read out of step would show
    // here as well as in the size.
    EXPECT_EQ(many->as_array()->back().as_int64(), 4000);

    auto uid = read_file(corpus_path("valid/uid.bplist"));
    ASSERT_TRUE(uid);
    // A UID is a kind of its own and is read with as_uid, not with the integer accessors.
    EXPECT_EQ(uid->as_uid(), 7u);

    // Two keys that both read as "": the last value in the first key's place.
    auto empty_keys = read_file(corpus_path("valid/empty_keys.plist"));
    ASSERT_TRUE(empty_keys);
    ASSERT_EQ(empty_keys->as_dictionary()->size(), 1u);
    EXPECT_EQ(*empty_keys->find("")->as_string(), "empty key with comment");

    auto cdata = read_file(corpus_path("valid/cdata.plist"));
    ASSERT_TRUE(cdata);
    // The lookup uses the decoded key, in which the ampersand is a single plain character.
    ASSERT_TRUE(cdata->find("cdata&key"));
    // Only the opening 27 characters are compared. A shorter string would simply be unequal, since
    // substr stops at the end of the text.
    EXPECT_EQ(cdata->find("cdata&key")->as_string()->substr(0, 27), "string with cdata content: ");

    auto entities = read_file(corpus_path("valid/entities.plist"));
    ASSERT_TRUE(entities);
    // Points into entities and is null when the key is missing, hence the assertion before it is
    // used. The value found is itself a dictionary, searched in the same way below.
    const Value* one_byte = entities->find("one byte entity");
    ASSERT_TRUE(one_byte);
    EXPECT_EQ(*one_byte->find("one byte entity with text before & after")->as_string(), "a@z");
}
