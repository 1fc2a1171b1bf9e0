/*
 * Checks NSString and NSMutableString: searching, creation from UTF-8, equality and hashing,
 * copying and appending. Strings are made through the ns helpers or by message, and results are
 * read back as text or compared by pointer where identity matters. Bad input takes one of two
 * paths: searches, comparisons and creation from malformed UTF-8 answer NO or nil, while a null C
 * string, or nil where a string is required, ends the process.
 */
#include <gtest/gtest.h>

#include "Foundation/Foundation.h"

using namespace objc;
using namespace objc::literals;

TEST(String, ContainsStringIsLiteralCaseSensitiveAndRefusesNilAndEmpty) {
    AutoreleasePool pool;
    Ref<NSString> haystack = ns::string("com.apple.mobilesafari");
    struct Case {
        const char* needle;  // nullptr: nil
        bool expected;
    };
    const Case cases[] = {
        {"apple", true},
        {"com.apple.mobilesafari", true},
        {"safari", true},
        {"Apple", false},          // case-sensitive
        {"a.p", false},            // literal: no pattern matching
        {"com.apple.mobilesafari.", false},
        {"", false},               // the platform answers NO for the empty string
        {nullptr, false},
    };
    for (const Case& c : cases) {
        // A null needle becomes an empty Ref, so the method receives nil; ns::string is not called
        // with a null pointer.
        Ref<NSString> needle = c.needle ? ns::string(c.needle) : nullptr;
        EXPECT_EQ(send<BOOL>(haystack, "containsString:"_sel, needle), c.expected) << (c.needle ? c.needle : "nil");
    }
    EXPECT_FALSE(send<BOOL>(ns::string(""), "containsString:"_sel, ns::string("")));
    EXPECT_FALSE(send<BOOL>(haystack, "containsString:"_sel, ns::integer(1))) << "a non-string argument";
    EXPECT_TRUE(send<BOOL>(haystack, "hasPrefix:"_sel, ns::string("com.")));
    EXPECT_FALSE(send<BOOL>(haystack, "hasPrefix:"_sel, ns::string("")));
    EXPECT_TRUE(send<BOOL>(haystack, "hasSuffix:"_sel, ns::string("safari")));
    EXPECT_FALSE(send<BOOL>(haystack, "hasSuffix:"_sel, ns::string("Safari")));
    EXPECT_FALSE(send<BOOL>(haystack, "hasSuffix:"_sel, nil));
}

TEST(String, CreationChecksUtf8AndLengthCountsUtf16Units) {
    AutoreleasePool pool;
    Class cls = objc_getClass("NSString");
    id made = send<id>(cls, "stringWithUTF8String:"_sel, "h\xC3\xA9llo \xF0\x9F\x98\x80");
    ASSERT_NE(made, nil);
    EXPECT_EQ(object_getClass(made), cls);
    // The five letters and the space take one unit each, 6 in all. The emoji lies beyond U+FFFF
    // and takes a surrogate pair, so 6 + 2 = 8, from 11 bytes.
    EXPECT_EQ(send<unsigned long>(made, "length"_sel), 8u) << "the emoji counts two units";
    EXPECT_STREQ(send<const char*>(made, "UTF8String"_sel), "h\xC3\xA9llo \xF0\x9F\x98\x80");
    EXPECT_EQ(send<id>(cls, "stringWithUTF8String:"_sel, "bad \xC3"), nil) << "truncated sequence";
    // C0 AF spells "/" in two bytes where one is enough; UTF-8 allows only the shortest form.
    EXPECT_EQ(send<id>(cls, "stringWithUTF8String:"_sel, "\xC0\xAF"), nil) << "overlong form";
    // These bytes would decode to U+D800, half of a surrogate pair, which UTF-8 may not carry.
    EXPECT_EQ(send<id>(cls, "stringWithUTF8String:"_sel, "\xED\xA0\x80"), nil) << "surrogate";
    EXPECT_EQ(ns::string("\xFF"), nil);
    EXPECT_EQ(ns::to_string(nil), "");
    EXPECT_EQ(ns::to_string(ns::integer(3)), "") << "not a string";
    Ref<NSMutableString> mutable_made = adopt(send<NSMutableString*>(
        send<id>(objc_getClass("NSMutableString"), "alloc"_sel), "initWithUTF8String:"_sel, "x"));
    EXPECT_EQ(object_getClass(mutable_made), objc_getClass("NSMutableString")) << "init keeps the receiver's class";
}

TEST(String, EqualStringsHashEqualWhetherMutableOrNot) {
    AutoreleasePool pool;
    Ref<NSString> a = ns::string("theme");
    Ref<NSMutableString> b = ns::mutable_string("the");
    EXPECT_FALSE(send<BOOL>(a, "isEqual:"_sel, b));
    send(b, "appendString:"_sel, ns::string("me"));
    EXPECT_TRUE(send<BOOL>(a, "isEqual:"_sel, b));
    EXPECT_TRUE(send<BOOL>(b, "isEqualToString:"_sel, a));
    // Equal keys with different hashes would be missed in a hash lookup. The hash must also follow
    // the append: b began as "the" and now equals "theme".
    EXPECT_EQ(send<unsigned long>(a, "hash"_sel), send<unsigned long>(b, "hash"_sel));
    EXPECT_FALSE(send<BOOL>(a, "isEqual:"_sel, nil));
    EXPECT_FALSE(send<BOOL>(a, "isEqualToString:"_sel, ns::integer(0)));
    EXPECT_FALSE(send<BOOL>(a, "isEqual:"_sel, ns::string("Theme")));
}

TEST(String, CopiesAppendingAndDescription) {
    AutoreleasePool pool;
    Ref<NSString> fixed = ns::string("abc");
    Ref<> same = adopt(send<id>(fixed, "copy"_sel));
    EXPECT_EQ(same.get(), fixed.get()) << "an immutable string is its own copy";

    Ref<NSMutableString> changing = adopt(send<NSMutableString*>(fixed, "mutableCopy"_sel));
    EXPECT_EQ(object_getClass(changing), objc_getClass("NSMutableString"));
    // Source and target are one object here, so the append must not read from a buffer that it is
    // growing.
    send(changing, "appendString:"_sel, changing.get());
    EXPECT_EQ(ns::to_string(changing), "abcabc") << "appending a string to itself";

    Ref<> snapshot = adopt(send<id>(changing, "copy"_sel));
    EXPECT_EQ(object_getClass(snapshot), objc_getClass("NSString"));
    send(changing, "appendString:"_sel, ns::string("!"));
    EXPECT_EQ(ns::to_string(snapshot), "abcabc") << "the copy doesn't follow the original";

    id joined = send<id>(fixed, "stringByAppendingString:"_sel, ns::string("def"));
    EXPECT_EQ(ns::to_string(joined), "abcdef");
    EXPECT_EQ(ns::to_string(fixed), "abc");
    EXPECT_EQ(send<id>(fixed, "description"_sel), fixed.get());
}

// Foundation raises NSInvalidArgumentException, an uncaught exception that ends the
// home screen, for a NULL C string and for nil where a string is needed.
TEST(StringDeathTest, NilAndNullArgumentsRaise) {
    // The threadsafe style runs the test program anew for each death check, so the statement
    // starts in a fresh process and not in a fork of one that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Class cls = objc_getClass("NSString");
    // The message is expected to name the init method although the class method was called. The
    // brackets are escaped because the pattern is a regular expression.
    EXPECT_DEATH(send<id>(cls, "stringWithUTF8String:"_sel, static_cast<const char*>(nullptr)),
                 "NSInvalidArgumentException.*initWithUTF8String:\\]: NULL cString");
    EXPECT_DEATH(send<id>(cls, "stringWithString:"_sel, nil), "NSInvalidArgumentException.*initWithString:\\]: nil argument");
    EXPECT_DEATH(send<id>(ns::string("abc"), "stringByAppendingString:"_sel, nil),
                 "NSInvalidArgumentException.*-\\[NSString stringByAppendingString:\\]: nil argument");
    // The receiver's own class appears in the message: NSMutableString here, NSString above.
    EXPECT_DEATH(send(ns::mutable_string("abc"), "appendString:"_sel, nil),
                 "NSInvalidArgumentException.*-\\[NSMutableString appendString:\\]: nil argument");
}
