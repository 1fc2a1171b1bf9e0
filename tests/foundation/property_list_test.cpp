/*
 * Checks reading and writing property lists through the Foundation classes, and the direct
 * conversion between objects and plist values. The fixture gives a test a temporary folder that
 * stands as the root of the device's file system: tests put raw bytes there by host path, then
 * read or write by device path through Objective-C messages. Reading must give the right kinds of
 * object in file order, or nil; writing must give a file that reads back equal, or NO. Other tests
 * cover paths and links that lead out of the root, and values too deep or too circular to convert.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Foundation/Foundation.h"
#include "objc/runtime_control.h"
#include "platform/device_fs.h"
#include "plist/plist.h"

using namespace objc;
using namespace objc::literals;

namespace {

// A device path. It starts with a slash, so m_root + preferences names the same folder on the
// host.
const char* const preferences = "/var/mobile/Library/Preferences";

class PropertyListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/foundation-plist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + preferences);
        device::set_root(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Writes bytes at a device path under the preferences folder; answers the path.
    std::string put(const std::string& name, const std::string& bytes) {
        std::string device_path = std::string(preferences) + "/" + name;
        // Goes straight to the host file, past the device path handling, so broken bytes arrive
        // unchanged. The temporary stream closes at the end of the statement, so the file is
        // complete before a test reads it.
        std::ofstream(m_root + device_path, std::ios::binary) << bytes;
        return device_path;
    }

    std::string m_root;
};

std::string xml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>\n";
}

// The message goes to cls, so a test can choose the class of the root object. The caller doesn't
// own the result, which is why the tests keep an autorelease pool open.
id read_dictionary(const std::string& device_path, Class cls = objc_getClass("NSDictionary")) {
    return send<id>(cls, "dictionaryWithContentsOfFile:"_sel, ns::string(device_path));
}

}  // namespace

TEST_F(PropertyListFiles, ReadsXmlIntoObjectsInFileOrder) {
    AutoreleasePool pool;
    std::string path = put("theme.plist", xml(R"(<dict>
        <key>TitleBar</key><dict>
            <key>Frame</key><dict><key>Height</key><real>44.5</real></dict>
            <key>Color</key><array><integer>1</integer></array>
        </dict>
        <key>darkmode</key><true/>
        <key>Name</key><string>Night</string>
        <key>Count</key><integer>-3</integer>
        <key>Big</key><integer>18446744073709551615</integer>
        <key>When</key><date>2001-01-01T00:01:40Z</date>
        <key>Blob</key><data>AQID</data>
        <key>Ref</key><dict><key>CF$UID</key><integer>7</integer></dict>
    </dict>)"));
    id theme = read_dictionary(path);
    ASSERT_NE(theme, nil);
    EXPECT_EQ(object_getClass(theme), objc_getClass("NSDictionary"));
    id keys = send<id>(theme, "allKeys"_sel);
    std::vector<std::string> names;
    for (unsigned long i = 0; i < send<unsigned long>(keys, "count"_sel); ++i)
        names.push_back(ns::to_string(send<id>(keys, "objectAtIndex:"_sel, i)));
    // The keys in the file are in no sorted order, so a reader that sorted them would fail here.
    EXPECT_EQ(names, (std::vector<std::string>{"TitleBar", "darkmode", "Name", "Count", "Big", "When", "Blob", "Ref"}));

    id bar = send<id>(theme, "objectForKey:"_sel, ns::string("TitleBar"));
    id frame = send<id>(bar, "objectForKey:"_sel, ns::string("Frame"));
    EXPECT_EQ(send<double>(send<id>(frame, "objectForKey:"_sel, ns::string("Height")), "doubleValue"_sel), 44.5);
    EXPECT_EQ(send<double>(send<id>(bar, "objectForKey:"_sel, ns::string("Color")), "doubleValue"_sel), 0.0)
        << "an array where a number belongs reads as 0";
    id dark = send<id>(theme, "objectForKey:"_sel, ns::string("darkmode"));
    EXPECT_TRUE(ns::is_boolean(dark));
    EXPECT_TRUE(send<BOOL>(dark, "boolValue"_sel));
    EXPECT_EQ(ns::to_string(send<id>(theme, "objectForKey:"_sel, ns::string("Name"))), "Night");
    id count = send<id>(theme, "objectForKey:"_sel, ns::string("Count"));
    // "q" is the encoding of a signed 64-bit integer.
    EXPECT_STREQ(send<const char*>(count, "objCType"_sel), "q");
    EXPECT_EQ(send<long>(count, "integerValue"_sel), -3);
    id big = send<id>(theme, "objectForKey:"_sel, ns::string("Big"));
    // This is 2^64 - 1, above the signed 64-bit maximum of 9223372036854775807, so it has to be
    // kept unsigned.
    EXPECT_EQ(send<unsigned long>(big, "unsignedIntegerValue"_sel), 18446744073709551615ul);
    id when = send<id>(theme, "objectForKey:"_sel, ns::string("When"));
    EXPECT_EQ(object_getClass(when), objc_getClass("NSDate"));
    // The reference date is 2001-01-01 00:00:00 UTC, so one minute and 40 seconds later reads as
    // 100.
    EXPECT_EQ(send<double>(when, "timeIntervalSinceReferenceDate"_sel), 100.0);
    id blob = send<id>(theme, "objectForKey:"_sel, ns::string("Blob"));
    EXPECT_EQ(object_getClass(blob), objc_getClass("NSData"));
    EXPECT_EQ(send<unsigned long>(blob, "length"_sel), 3u);
    id uid = send<id>(theme, "objectForKey:"_sel, ns::string("Ref"));
    // A CF$UID dictionary stays an ordinary dictionary when read into objects; it isn't turned
    // into a kind of its own.
    EXPECT_EQ(send<long>(send<id>(uid, "objectForKey:"_sel, ns::string("CF$UID")), "integerValue"_sel), 7);
}

TEST_F(PropertyListFiles, ReadsBinaryListsAndMakesTheRootOfTheReceiversClass) {
    AutoreleasePool pool;
    plist::Value value = plist::Value::dictionary({
        {"com.apple.mobilesafari", plist::Value::boolean(true)},
        {"com.example.notes", plist::Value::boolean(false)},
        {"nested", plist::Value::dictionary({{"x", plist::Value::real(1.25)}})},
    });
    std::string path = put("scalemode.plist", plist::to_binary(value));
    Class mutable_cls = objc_getClass("NSMutableDictionary");
    id table = read_dictionary(path, mutable_cls);
    ASSERT_NE(table, nil);
    EXPECT_EQ(object_getClass(table), mutable_cls);
    EXPECT_EQ(object_getClass(send<id>(table, "objectForKey:"_sel, ns::string("nested"))), objc_getClass("NSDictionary"))
        << "containers inside stay immutable";
    EXPECT_TRUE(send<BOOL>(send<id>(table, "objectForKey:"_sel, ns::string("com.apple.mobilesafari")), "boolValue"_sel));
    EXPECT_FALSE(send<BOOL>(send<id>(table, "objectForKey:"_sel, ns::string("com.example.notes")), "boolValue"_sel));
    // Booleans are shared, as on the platform, and outlive every list that holds them.
    id yes = send<id>(table, "objectForKey:"_sel, ns::string("com.apple.mobilesafari"));
    for (int i = 0; i < 3; ++i) {
        AutoreleasePool inner;
        // Compares pointers: each pass reads a new list and lets it go when the inner pool drains,
        // yet must find the very same Boolean object.
        EXPECT_EQ(send<id>(read_dictionary(path), "objectForKey:"_sel, ns::string("com.apple.mobilesafari")), yes);
    }
    EXPECT_EQ(ns::boolean(true).get(), yes);
    EXPECT_TRUE(send<BOOL>(yes, "boolValue"_sel));

    Ref<> initialised = adopt(send<id>(send<id>(objc_getClass("NSDictionary"), "alloc"_sel),
                                       "initWithContentsOfFile:"_sel, ns::string(path)));
    EXPECT_TRUE(send<BOOL>(initialised, "isEqual:"_sel, table));

    std::string list = put("list.plist", xml("<array><string>a</string><integer>2</integer></array>"));
    id array = send<id>(objc_getClass("NSArray"), "arrayWithContentsOfFile:"_sel, ns::string(list));
    EXPECT_EQ(send<unsigned long>(array, "count"_sel), 2u);
    EXPECT_EQ(send<id>(objc_getClass("NSArray"), "arrayWithContentsOfFile:"_sel, ns::string(path)), nil)
        << "a dictionary root is not an array";
}

TEST_F(PropertyListFiles, EveryUnreadableFileAnswersNil) {
    AutoreleasePool pool;
    // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string binary = plist::to_binary(plist::Value::dictionary(
        {{"a", plist::Value::string("some text to make it longer")}, {"b", plist::Value::integer(1)}}));
    std::string deep_open, deep_close;
    for (int i = 0; i < 5000; ++i) deep_open += "<array>", deep_close += "</array>";
    // 200 dictionaries deep and well formed, so the depth bound alone can turn it down, at a level
    // far below the 5000 arrays above.
    std::string nested_200;
    for (int i = 0; i < 200; ++i) nested_200 += "<dict><key>k</key>";
    nested_200 += "<true/>";
    for (int i = 0; i < 200; ++i) nested_200 += "</dict>";
    // Lies next to the root on the host and holds a valid dictionary. Both escaping paths would
    // reach it if simply joined to the root: "/var/../../outside.plist" climbs out of var, then
    // out of the root. A nil there therefore means the path was held back, not that the content
    // was bad.
    std::string outside = m_root + "/../outside.plist";
    std::ofstream(outside) << xml("<dict><key>a</key><true/></dict>");

    struct Case {
        const char* label;
        std::string device_path;
    };
    // put runs while the table is built, so the files exist before the first read. The cut XML
    // keeps 150 bytes: the two header lines take 142, so it ends inside the opening plist tag.
    const Case cases[] = {
        {"missing file", std::string(preferences) + "/absent.plist"},
        {"empty file", put("empty.plist", "")},
        {"random bytes", put("noise.plist", noise)},
        {"truncated binary", put("truncated.plist", binary.substr(0, binary.size() / 2))},
        {"binary header only", put("header.plist", "bplist00")},
        {"truncated XML", put("cut.plist", xml("<dict><key>a</key><true/></dict>").substr(0, 150))},
        {"root an array", put("array.plist", xml("<array><true/></array>"))},
        {"root a string", put("string.plist", xml("<string>x</string>"))},
        {"path escaping the root", "/../outside.plist"},
        {"path climbing out midway", "/var/../../outside.plist"},
        {"relative path", "var/mobile/Library/Preferences/empty.plist"},
        {"a directory", preferences},
        {"very deeply nested XML", put("deep.plist", xml("<dict><key>a</key>" + deep_open + deep_close + "</dict>"))},
        {"nested past the depth bound", put("nested.plist", xml(nested_200))},
        {"larger than the size bound", put("huge.plist", xml("<dict><key>a</key><string>" + std::string(2 << 20, 'x') +
                                                             "</string></dict>"))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_dictionary(c.device_path), nil) << c.label;
        // A failing init answers nil, so adopt has nothing to own and the object from alloc must
        // be released by the init itself; the live count after the loop checks that.
        Ref<> initialised = adopt(send<id>(send<id>(objc_getClass("NSMutableDictionary"), "alloc"_sel),
                                           "initWithContentsOfFile:"_sel, ns::string(c.device_path)));
        EXPECT_EQ(initialised.get(), nil) << c.label;
    }
    EXPECT_EQ(send<id>(objc_getClass("NSDictionary"), "dictionaryWithContentsOfFile:"_sel, nil), nil);
    EXPECT_EQ(send<id>(objc_getClass("NSDictionary"), "dictionaryWithContentsOfFile:"_sel, ns::integer(1)), nil);
    EXPECT_EQ(objc::live_instance_count("NSMutableDictionary"), 0) << "a failed init leaves nothing behind";
    // Outside m_root, so TearDown doesn't remove it.
    std::filesystem::remove(outside);
}

TEST_F(PropertyListFiles, WrittenListsReadBackEqualInOrder) {
    AutoreleasePool pool;
    const std::uint8_t bytes[] = {0, 255, 7};
    // Covers Boolean, integer, real, text, date, data, array and dictionary values, with the keys
    // unsorted. The date falls on a whole second, since the date form of an XML list carries no
    // fractions.
    Ref<NSMutableDictionary> original = ns::mutable_dictionary({
        {ns::string("zeta"), ns::boolean(false)},
        {ns::string("alpha"), ns::integer(42)},
        {ns::string("ratio"), ns::real(0.75)},
        {ns::string("text"), ns::string("h\xC3\xA9")},
        {ns::string("when"), ns::date(86400)},
        {ns::string("blob"), ns::data(bytes)},
        {ns::string("list"), ns::array({ns::boolean(true), ns::dictionary({{ns::string("in"), ns::integer(1)}})})},
    });
    for (BOOL atomically : {YES, NO}) {
        std::string path = std::string(preferences) + (atomically ? "/atomic.plist" : "/direct.plist");
        ASSERT_TRUE(send<BOOL>(original, "writeToFile:atomically:"_sel, ns::string(path), atomically));
        id read = read_dictionary(path);
        ASSERT_NE(read, nil);
        EXPECT_TRUE(send<BOOL>(read, "isEqual:"_sel, original));
        // Equal dictionaries may still list their keys differently, so the descriptions are
        // compared as text too.
        EXPECT_EQ(ns::to_string(send<id>(read, "description"_sel)), ns::to_string(send<id>(original, "description"_sel)))
            << "same order";
        id flag = send<id>(read, "objectForKey:"_sel, ns::string("zeta"));
        // A false written as the number 0 would also pass a truth check, but would read back with
        // the code "q".
        EXPECT_STREQ(send<const char*>(flag, "objCType"_sel), "c") << "Booleans stay Booleans";
    }
    std::error_code ignored;
    // Both writes are done by now, so a temporary file from the atomic one would show up as a
    // third name.
    for (const auto& entry : std::filesystem::directory_iterator(m_root + preferences, ignored))
        EXPECT_TRUE(entry.path().filename() == "atomic.plist" || entry.path().filename() == "direct.plist")
            << "no temporary file left: " << entry.path();
}

TEST_F(PropertyListFiles, WritingAnswersNoWhenItCannotWrite) {
    AutoreleasePool pool;
    Ref<NSDictionary> fine = ns::dictionary({{ns::string("a"), ns::integer(1)}});
    Ref<> stranger = adopt(send<id>(objc_getClass("NSObject"), "new"_sel));
    Ref<NSDictionary> odd_value = ns::dictionary({{ns::string("a"), stranger}});
    Ref<NSDictionary> odd_key = ns::dictionary({{ns::integer(1), ns::integer(1)}});
    // The length 3 is given so that the NUL and the "y" are part of the string; a C string would
    // end after "x".
    Ref<NSDictionary> nul_text = ns::dictionary({{ns::string("a"), ns::string(std::string_view("x\0y", 3))}});
    std::string ok_path = std::string(preferences) + "/out.plist";
    struct Case {
        const char* label;
        id object;
        std::string path;
    };
    const Case cases[] = {
        {"a value that isn't a property-list object", odd_value, ok_path},
        {"a key that isn't a string", odd_key, ok_path},
        {"text XML can't carry", nul_text, ok_path},
        {"a path escaping the root", fine, "/../out.plist"},
        {"a missing folder", fine, "/no/such/folder/out.plist"},
    };
    for (const Case& c : cases)
        for (BOOL atomically : {YES, NO})
            EXPECT_FALSE(send<BOOL>(c.object, "writeToFile:atomically:"_sel, ns::string(c.path), atomically)) << c.label;
    // Three of the cases aim at this path, in both modes. A refused list must leave not even an
    // empty file behind.
    EXPECT_FALSE(std::filesystem::exists(m_root + ok_path));
    EXPECT_FALSE(send<BOOL>(fine, "writeToFile:atomically:"_sel, nil, YES));
}

// A theme or preference file linked to a host file outside the root, or reached
// through a linked folder, reads as missing, and writing there stays inside the root.
TEST_F(PropertyListFiles, LinksOutOfTheRootReadNothingAndWritesStayInside) {
    AutoreleasePool pool;
    char pattern[] = "/tmp/foundation-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path host = pattern;
    const std::string host_list = xml("<dict><key>host</key><true/></dict>");
    std::ofstream(host / "host.plist") << host_list;
    std::filesystem::create_directories(host / "folder");
    std::ofstream(host / "folder/host.plist") << host_list;
    const std::filesystem::path prefs = m_root + preferences;
    // Both links hold absolute host paths. A plain host open would follow them to readable lists,
    // so the nil answers below come from the device path handling.
    std::filesystem::create_symlink(host / "host.plist", prefs / "linked.plist");
    std::filesystem::create_symlink(host / "folder", prefs / "linked-folder");

    for (const char* name : {"/linked.plist", "/linked-folder/host.plist"})
        EXPECT_EQ(read_dictionary(std::string(preferences) + name), nil) << name;

    Ref<NSDictionary> mine = ns::dictionary({{ns::string("device"), ns::integer(1)}});
    // A direct write follows the link, but the absolute target is taken as a device path under the
    // root, where no such folder exists. This must come before the atomic write, which replaces
    // the link.
    EXPECT_FALSE(send<BOOL>(mine, "writeToFile:atomically:"_sel, ns::string(std::string(preferences) + "/linked.plist"), NO))
        << "the link leads to a folder the device does not have";
    EXPECT_TRUE(send<BOOL>(mine, "writeToFile:atomically:"_sel, ns::string(std::string(preferences) + "/linked.plist"), YES));
    EXPECT_FALSE(std::filesystem::is_symlink(prefs / "linked.plist")) << "an atomic write replaces the link";
    // Here the link is a folder in the middle of the path, which an atomic write doesn't replace,
    // so both modes fail.
    for (BOOL atomically : {YES, NO})
        EXPECT_FALSE(send<BOOL>(mine, "writeToFile:atomically:"_sel,
                                ns::string(std::string(preferences) + "/linked-folder/host.plist"), atomically));

    std::ifstream in(host / "host.plist"), in_folder(host / "folder/host.plist");
    std::string text((std::istreambuf_iterator<char>(in)), {}), folder_text((std::istreambuf_iterator<char>(in_folder)), {});
    EXPECT_EQ(text, host_list);
    EXPECT_EQ(folder_text, host_list);
    std::filesystem::remove_all(host);
}

TEST(PropertyListValues, ConvertBothWaysWithoutRecursing) {
    AutoreleasePool pool;
    plist::Value value = plist::Value::dictionary({
        {"b", plist::Value::boolean(true)},
        {"i", plist::Value::integer(-5)},
        {"r", plist::Value::real(2.5)},
        {"u", plist::Value::uid(9)},
        {"a", plist::Value::array({plist::Value::string("x"), plist::Value::array()})},
    });
    Ref<> object = ns::from_plist_value(value);
    ASSERT_TRUE(ns::is_dictionary(object));
    std::optional<plist::Value> back = ns::to_plist_value(object);
    ASSERT_TRUE(back);
    // The Uid comes back as the dictionary that spells it; everything else is equal.
    plist::Value expected = value;
    (*expected.as_dictionary())[3].value = plist::Value::dictionary({{"CF$UID", plist::Value::integer(9)}});
    EXPECT_EQ(*back, expected);
    std::string text = plist::to_xml(*back);
    // plist::parse takes the CF$UID dictionary as the spelling of a Uid, so the trip through XML
    // restores the kind that the objects had lost.
    std::optional<plist::Value> reread =
        plist::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    ASSERT_TRUE(reread && reread->find("u"));
    EXPECT_EQ(reread->find("u")->kind(), plist::Kind::Uid) << "writes back as a Uid";

    // Deep nesting, far beyond what a recursive walk on a small stack would survive.
    plist::Value deep = plist::Value::integer(1);
    for (int i = 0; i < plist::depth_ceiling; ++i) deep = plist::Value::array({std::move(deep)});
    Ref<> deep_object = ns::from_plist_value(deep);
    std::optional<plist::Value> deep_back = ns::to_plist_value(deep_object);
    ASSERT_TRUE(deep_back);
    EXPECT_TRUE(*deep_back == deep);
    Ref<NSArray> deeper = ns::array({deep_object});
    EXPECT_FALSE(ns::to_plist_value(deeper)) << "beyond the depth ceiling";

    // Text that isn't UTF-8 is repaired in place rather than dropped.
    plist::Value broken = plist::Value::dictionary({
        {"k\xFF", plist::Value::array({plist::Value::string("a\xC3"), plist::Value::string("b")})},
    });
    Ref<> repaired = ns::from_plist_value(broken);
    id keys = send<id>(repaired, "allKeys"_sel);
    // EF BF BD is U+FFFD, the replacement character. FF can never occur in UTF-8, and C3 needs a
    // following byte, so each gives one replacement while the good text around it stays.
    EXPECT_EQ(ns::to_string(send<id>(keys, "firstObject"_sel)), "k\xEF\xBF\xBD");
    id items = send<id>(repaired, "objectForKey:"_sel, send<id>(keys, "firstObject"_sel));
    ASSERT_EQ(send<unsigned long>(items, "count"_sel), 2u);
    EXPECT_EQ(ns::to_string(send<id>(items, "objectAtIndex:"_sel, 0ul)), "a\xEF\xBF\xBD");
    EXPECT_EQ(ns::to_string(send<id>(items, "objectAtIndex:"_sel, 1ul)), "b");

    Ref<NSMutableArray> loop = ns::mutable_array();
    // Added twice so that the paths double at each level, 1, 2, 4, 8 and on: a walk that merely
    // limits its depth could still run almost without end.
    send(loop, "addObject:"_sel, loop.get());
    send(loop, "addObject:"_sel, loop.get());
    EXPECT_FALSE(ns::to_plist_value(loop)) << "a list that contains itself";
    // The array retains itself, so it would never be freed unless emptied here.
    send(loop, "removeAllObjects"_sel);
    EXPECT_FALSE(ns::to_plist_value(nil));
    EXPECT_EQ(ns::to_plist_value(ns::string("x")), plist::Value::string("x"));
}
