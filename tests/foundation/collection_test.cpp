/*
 * Pins down how the Foundation collections behave when driven through message sends: ordering,
 * equality, copying, bounds and the text of descriptions. Tests typically build a collection,
 * change it with selectors, then flatten it with texts_of or keys_of, so one comparison covers
 * both content and order. Misuse is handled apart: small functions each make one illegal call, a
 * table pairs them with the expected exception text, and one death test walks the table. An
 * AutoreleasePool is opened before the sends and must outlive the autoreleased results that are
 * read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/Foundation.h"

using namespace objc;
using namespace objc::literals;

namespace {

// Strings are taken as they are and other items through description, so the number 7 comes out as
// "7" and cannot be told from the string "7" in the result.
std::vector<std::string> texts_of(id array) {
    std::vector<std::string> out;
    unsigned long n = send<unsigned long>(array, "count"_sel);
    for (unsigned long i = 0; i < n; ++i) {
        id item = send<id>(array, "objectAtIndex:"_sel, i);
        out.push_back(ns::is_string(item) ? ns::to_string(item) : ns::to_string(send<id>(item, "description"_sel)));
    }
    return out;
}

std::vector<std::string> keys_of(id dictionary) { return texts_of(send<id>(dictionary, "allKeys"_sel)); }

using Strings = std::vector<std::string>;

}  // namespace

TEST(Dictionary, KeysKeepInsertionOrderAndAReplacedValueKeepsItsPlace) {
    AutoreleasePool pool;
    Ref<NSMutableDictionary> table = ns::mutable_dictionary();
    // Names chosen so that neither alphabetical nor hash order is insertion order.
    for (const char* key : {"zeta", "alpha", "mid", "beta"})
        send(table, "setObject:forKey:"_sel, ns::string(std::string(key) + "-value"), ns::string(key));
    EXPECT_EQ(keys_of(table), (Strings{"zeta", "alpha", "mid", "beta"}));

    send(table, "setObject:forKey:"_sel, ns::string("replaced"), ns::string("alpha"));
    EXPECT_EQ(keys_of(table), (Strings{"zeta", "alpha", "mid", "beta"})) << "replacing keeps the key's position";
    EXPECT_EQ(texts_of(send<id>(table, "allValues"_sel)), (Strings{"zeta-value", "replaced", "mid-value", "beta-value"}));
    EXPECT_EQ(send<unsigned long>(table, "count"_sel), 4u);

    send(table, "removeObjectForKey:"_sel, ns::string("zeta"));
    send(table, "setObject:forKeyedSubscript:"_sel, ns::string("back"), ns::string("zeta"));
    EXPECT_EQ(keys_of(table), (Strings{"alpha", "mid", "beta", "zeta"})) << "removed and added again goes last";

    // Nil is accepted as a value here but not by setObject:forKey:, where it raises
    // NSInvalidArgumentException, as set_nil_value shows.
    send(table, "setObject:forKeyedSubscript:"_sel, nil, ns::string("mid"));
    EXPECT_EQ(keys_of(table), (Strings{"alpha", "beta", "zeta"})) << "a nil subscript value removes";

    // Copies, both kinds, keep the order.
    Ref<> fixed = adopt(send<id>(table, "copy"_sel));
    Ref<> again = adopt(send<id>(fixed, "mutableCopy"_sel));
    EXPECT_EQ(object_getClass(fixed), objc_getClass("NSDictionary"));
    EXPECT_EQ(object_getClass(again), objc_getClass("NSMutableDictionary"));
    EXPECT_EQ(keys_of(fixed), (Strings{"alpha", "beta", "zeta"}));
    EXPECT_EQ(keys_of(again), (Strings{"alpha", "beta", "zeta"}));
    EXPECT_EQ(keys_of(send<id>(objc_getClass("NSDictionary"), "dictionaryWithDictionary:"_sel, table)),
              (Strings{"alpha", "beta", "zeta"}));
    // The repeated b keeps the place of its first entry, so three pairs give two keys.
    EXPECT_EQ(keys_of(ns::dictionary({{ns::string("b"), ns::integer(1)},
                                      {ns::string("a"), ns::integer(2)},
                                      {ns::string("b"), ns::integer(3)}})),
              (Strings{"b", "a"}));
}

TEST(Dictionary, LooksUpByEqualityAndCopiesMutableKeys) {
    AutoreleasePool pool;
    Ref<NSMutableDictionary> table = ns::mutable_dictionary();
    // A mutable key shows whether the table takes its own copy: the append below changes key but
    // must leave the stored entry as it was.
    Ref<NSMutableString> key = ns::mutable_string("com.example.app");
    send(table, "setObject:forKey:"_sel, ns::boolean(true), key);
    send(key, "appendString:"_sel, ns::string(".changed"));

    EXPECT_EQ(keys_of(table), (Strings{"com.example.app"})) << "the stored key is a copy";
    id stored = send<id>(send<id>(table, "allKeys"_sel), "firstObject"_sel);
    EXPECT_EQ(object_getClass(stored), objc_getClass("NSString"));
    EXPECT_TRUE(send<BOOL>(send<id>(table, "objectForKey:"_sel, ns::string("com.example.app")), "boolValue"_sel))
        << "found through an equal, distinct string";
    EXPECT_EQ(send<id>(table, "objectForKey:"_sel, key), nil);
    // Reading with a nil key gives nil, whereas storing or removing with one raises.
    EXPECT_EQ(send<id>(table, "objectForKeyedSubscript:"_sel, nil), nil);

    // Numbers as keys: 1 and 1.0 are the same key.
    send(table, "setObject:forKey:"_sel, ns::string("one"), ns::integer(1));
    EXPECT_EQ(ns::to_string(send<id>(table, "objectForKey:"_sel, ns::real(1.0))), "one");

    send(table, "removeObjectForKey:"_sel, ns::string("absent"));
    EXPECT_EQ(send<unsigned long>(table, "count"_sel), 2u);
}

// Past a handful of entries the table keeps an index; order, replacement and
// removal behave the same on either side of that size.
TEST(Dictionary, ALargeTableBehavesAsASmallOne) {
    AutoreleasePool pool;
    Ref<NSMutableDictionary> table = ns::mutable_dictionary();
    Strings expected;
    for (int i = 0; i < 40; ++i) {
        send(table, "setObject:forKey:"_sel, ns::integer(i), ns::string("k" + std::to_string(i)));
        expected.push_back("k" + std::to_string(i));
    }
    // Numbers as keys among the strings: 7 and 7.0 are one key.
    send(table, "setObject:forKey:"_sel, ns::string("seven"), ns::integer(7));
    send(table, "setObject:forKey:"_sel, ns::string("seven again"), ns::real(7.0));
    expected.push_back("7");
    // The first, a middle and the last of the k entries are removed, so later entries shift and an
    // index has to follow them. The total goes from 41 to 38.
    for (int i : {0, 17, 39}) {
        send(table, "removeObjectForKey:"_sel, ns::string("k" + std::to_string(i)));
        expected.erase(std::find(expected.begin(), expected.end(), "k" + std::to_string(i)));
    }
    send(table, "setObject:forKey:"_sel, ns::integer(-1), ns::string("k5"));
    EXPECT_EQ(keys_of(table), expected);
    EXPECT_EQ(send<long>(send<id>(table, "objectForKey:"_sel, ns::string("k5")), "integerValue"_sel), -1);
    // k38 started at position 38 and now sits at 36, since k0 and k17 before it are gone.
    EXPECT_EQ(send<long>(send<id>(table, "objectForKey:"_sel, ns::string("k38")), "integerValue"_sel), 38);
    EXPECT_EQ(send<id>(table, "objectForKey:"_sel, ns::string("k17")), nil);
    EXPECT_EQ(ns::to_string(send<id>(table, "objectForKey:"_sel, ns::integer(7))), "seven again");
    Ref<> copy = adopt(send<id>(table, "copy"_sel));
    EXPECT_TRUE(send<BOOL>(copy, "isEqual:"_sel, table.get()));
    EXPECT_EQ(send<long>(send<id>(copy, "objectForKey:"_sel, ns::string("k20")), "integerValue"_sel), 20);
}

TEST(Dictionary, AllKeysIsASnapshotAndEqualityIgnoresOrder) {
    AutoreleasePool pool;
    Ref<NSMutableDictionary> table =
        ns::mutable_dictionary({{ns::string("a"), ns::integer(1)}, {ns::string("b"), ns::integer(2)}});
    // The array is taken before the table is emptied and must hold its own references to the keys.
    id keys = send<id>(table, "allKeys"_sel);
    send(table, "removeAllObjects"_sel);
    EXPECT_EQ(texts_of(keys), (Strings{"a", "b"}));
    EXPECT_EQ(send<unsigned long>(table, "count"_sel), 0u);

    Ref<NSDictionary> ab = ns::dictionary({{ns::string("a"), ns::integer(1)}, {ns::string("b"), ns::integer(2)}});
    // The pairs are reversed and 2 is given as 2.0, so equality has to look keys up and compare
    // values with isEqual:.
    Ref<NSDictionary> ba = ns::dictionary({{ns::string("b"), ns::real(2.0)}, {ns::string("a"), ns::integer(1)}});
    Ref<NSDictionary> other = ns::dictionary({{ns::string("a"), ns::integer(1)}, {ns::string("b"), ns::integer(3)}});
    EXPECT_TRUE(send<BOOL>(ab, "isEqual:"_sel, ba));
    EXPECT_FALSE(send<BOOL>(ab, "isEqual:"_sel, other));
    EXPECT_FALSE(send<BOOL>(ab, "isEqual:"_sel, ns::array()));
}

TEST(Array, InsertionAtTheEndsAndTheirFirstAndLastObjects) {
    AutoreleasePool pool;
    Ref<NSMutableArray> list = ns::mutable_array({ns::string("a"), nullptr, ns::string("b")});
    EXPECT_EQ(texts_of(list), (Strings{"a", "b"})) << "nil items are left out";
    // An index equal to count is legal and appends: [a, b] becomes [a, b, end]. The insert at 0
    // then gives [start, a, b, end].
    send(list, "insertObject:atIndex:"_sel, ns::string("end"), 2ul);
    send(list, "insertObject:atIndex:"_sel, ns::string("start"), 0ul);
    // With four elements, index 4 appends and index 1 replaces, so this selector both grows and
    // overwrites.
    send(list, "setObject:atIndexedSubscript:"_sel, ns::string("last"), 4ul);
    send(list, "setObject:atIndexedSubscript:"_sel, ns::string("A"), 1ul);
    EXPECT_EQ(texts_of(list), (Strings{"start", "A", "b", "end", "last"}));
    EXPECT_EQ(ns::to_string(send<id>(list, "firstObject"_sel)), "start");
    EXPECT_EQ(ns::to_string(send<id>(list, "lastObject"_sel)), "last");
    EXPECT_EQ(send<id>(ns::array(), "firstObject"_sel), nil);
    EXPECT_EQ(send<id>(ns::array(), "lastObject"_sel), nil);
    // Nil counts as an empty array here, but a string in its place raises, as add_non_array shows.
    send(list, "addObjectsFromArray:"_sel, nil);
    EXPECT_EQ(send<unsigned long>(list, "count"_sel), 5u) << "adding the elements of nil adds nothing";
}

// Foundation raises an uncaught exception, which ends the home screen, where these
// collections are indexed out of range or given nil to store: NSRangeException with
// "index N beyond bounds [0 .. count-1]" (or "for empty array"),
// NSInvalidArgumentException with "object cannot be nil" / "key cannot be nil".
struct Raise {
    const char* what;
    void (*misuse)();
    // A regular expression matched against the child's error output, hence the escaped brackets,
    // stars and plus sign in the table.
    const char* reason;
};

void out_of_range_read() { send<id>(ns::array({ns::string("a"), ns::string("b"), ns::string("c")}), "objectAtIndex:"_sel, 5ul); }
// The largest unsigned long checks that the index stays unsigned: the message prints
// 18446744073709551615, not -1. Adding 1 to it wraps to 0, so a bounds check must not do that.
void out_of_range_subscript() { send<id>(ns::mutable_array({ns::string("a")}), "objectAtIndexedSubscript:"_sel, ~0ul); }
void read_of_empty() { send<id>(ns::array(), "objectAtIndex:"_sel, 0ul); }
void add_nil() { send(ns::mutable_array(), "addObject:"_sel, nil); }
void insert_nil() { send(ns::mutable_array(), "insertObject:atIndex:"_sel, nil, 0ul); }
// One element allows insertion at 0 and 1, so 2 is the first illegal index. The message still
// gives the range of existing elements, [0 .. 0].
void insert_beyond() { send(ns::mutable_array({ns::string("a")}), "insertObject:atIndex:"_sel, ns::string("far"), 2ul); }
// Index 0 would append to the empty array; 1 would leave a gap.
void subscript_beyond() { send(ns::mutable_array(), "setObject:atIndexedSubscript:"_sel, ns::string("far"), 1ul); }
// Removal needs an existing element, so index 1, equal to count, is out of range here though
// insertion accepts it.
void remove_beyond() { send(ns::mutable_array({ns::string("a")}), "removeObjectAtIndex:"_sel, 1ul); }
void add_non_array() { send(ns::mutable_array(), "addObjectsFromArray:"_sel, ns::string("a")); }
// The receiver is the class itself, so the message names the method with a plus sign, as in
// +[NSArray arrayWithObject:].
void array_of_nil() { send<id>(reinterpret_cast<id>(objc_getClass("NSArray")), "arrayWithObject:"_sel, nil); }
void set_nil_value() { send(ns::mutable_dictionary(), "setObject:forKey:"_sel, nil, ns::string("k")); }
void set_nil_key() { send(ns::mutable_dictionary(), "setObject:forKey:"_sel, ns::string("v"), nil); }
void subscript_nil_key() { send(ns::mutable_dictionary(), "setObject:forKeyedSubscript:"_sel, ns::string("v"), nil); }
void remove_nil_key() { send(ns::mutable_dictionary(), "removeObjectForKey:"_sel, nil); }
void dictionary_of_nil() {
    send<id>(reinterpret_cast<id>(objc_getClass("NSDictionary")), "dictionaryWithObject:forKey:"_sel, nil,
             ns::string("k"));
}

// The first pattern spells out the message from the exception name on, including the quotes and
// the three stars; the others check the exception name and the parts that set the case apart.
const Raise raises[] = {
    {"read beyond the end", &out_of_range_read,
     "NSRangeException', reason: '\\*\\*\\* -\\[NSArray objectAtIndex:\\]: index 5 beyond bounds \\[0 .. 2\\]"},
    {"subscript beyond the end", &out_of_range_subscript,
     "NSRangeException.*objectAtIndexedSubscript:\\]: index 18446744073709551615 beyond bounds \\[0 .. 0\\]"},
    {"read of an empty array", &read_of_empty, "NSRangeException.*index 0 beyond bounds for empty array"},
    {"addObject: nil", &add_nil, "NSInvalidArgumentException.*-\\[NSMutableArray addObject:\\]: object cannot be nil"},
    {"insertObject: nil", &insert_nil, "NSInvalidArgumentException.*insertObject:atIndex:\\]: object cannot be nil"},
    {"insertion beyond count", &insert_beyond,
     "NSRangeException.*insertObject:atIndex:\\]: index 2 beyond bounds \\[0 .. 0\\]"},
    {"subscript store beyond count", &subscript_beyond,
     "NSRangeException.*setObject:atIndexedSubscript:\\]: index 1 beyond bounds for empty array"},
    {"removal beyond the end", &remove_beyond, "NSRangeException.*removeObjectAtIndex:\\]: index 1 beyond bounds"},
    {"adding a string's elements", &add_non_array, "NSInvalidArgumentException.*addObjectsFromArray:"},
    {"arrayWithObject: nil", &array_of_nil, "NSInvalidArgumentException.*\\+\\[NSArray arrayWithObject:\\]: object cannot be nil"},
    {"setObject: nil", &set_nil_value,
     "NSInvalidArgumentException.*-\\[NSMutableDictionary setObject:forKey:\\]: object cannot be nil"},
    {"forKey: nil", &set_nil_key, "NSInvalidArgumentException.*setObject:forKey:\\]: key cannot be nil"},
    {"forKeyedSubscript: nil", &subscript_nil_key,
     "NSInvalidArgumentException.*setObject:forKeyedSubscript:\\]: key cannot be nil"},
    {"removeObjectForKey: nil", &remove_nil_key, "NSInvalidArgumentException.*removeObjectForKey:\\]: key cannot be nil"},
    {"dictionaryWithObject: nil", &dictionary_of_nil, "NSInvalidArgumentException.*object cannot be nil"},
};

TEST(CollectionsDeathTest, MisuseRaisesAsFoundationDoes) {
    // This style runs the test binary afresh for each death check instead of going on from a bare
    // fork, which matters if threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Raise& r : raises) {
        SCOPED_TRACE(r.what);
        // The pool is opened inside the statement, so it belongs to the child that is meant to
        // die. A misuse that returns normally makes the check fail.
        EXPECT_DEATH(
            {
                AutoreleasePool pool;
                r.misuse();
            },
            r.reason);
    }
}

TEST(Array, SearchAndRemovalCompareWithIsEqual) {
    AutoreleasePool pool;
    Ref<NSMutableArray> list =
        ns::mutable_array({ns::string("x"), ns::integer(2), ns::string("y"), ns::string("x"), ns::real(2.0)});
    EXPECT_TRUE(send<BOOL>(list, "containsObject:"_sel, ns::string("y")));
    EXPECT_FALSE(send<BOOL>(list, "containsObject:"_sel, ns::string("X")));
    EXPECT_FALSE(send<BOOL>(list, "containsObject:"_sel, nil));
    // The integer 2 at index 1 equals 2.0 and comes before the real at index 4; the search returns
    // the first match.
    EXPECT_EQ(send<unsigned long>(list, "indexOfObject:"_sel, ns::real(2.0)), 1u);
    EXPECT_EQ(send<unsigned long>(list, "indexOfObject:"_sel, ns::string("z")), NSNotFound);
    EXPECT_EQ(send<unsigned long>(list, "indexOfObject:"_sel, nil), NSNotFound);

    send(list, "removeObject:"_sel, ns::string("x"));
    EXPECT_EQ(texts_of(list), (Strings{"2", "y", "2"})) << "every equal object goes";
    send(list, "removeObject:"_sel, ns::integer(2));
    EXPECT_EQ(texts_of(list), (Strings{"y"}));

    // Removing the last reference to the object passed in must not read it after it goes.
    Ref<NSMutableArray> owner = ns::mutable_array();
    // adopt takes over the reference from mutableCopy and the temporary drops it at the end of the
    // statement, leaving the string to the list.
    send(owner, "addObject:"_sel, adopt(send<id>(ns::string("only"), "mutableCopy"_sel)));
    id only = send<id>(owner, "firstObject"_sel);
    send(owner, "addObject:"_sel, ns::string("only"));
    // The first element is the argument itself and the second an equal string. The argument is
    // still needed for comparing with the second after the first has matched, so the array must
    // keep it alive until the pass is over.
    send(owner, "removeObject:"_sel, only);
    EXPECT_EQ(send<unsigned long>(owner, "count"_sel), 0u);
}

TEST(Array, CopiesEqualityAndConstruction) {
    AutoreleasePool pool;
    Ref<NSArray> fixed = ns::array({ns::string("a"), ns::integer(1)});
    Ref<> same = adopt(send<id>(fixed, "copy"_sel));
    // An immutable array answers copy with itself; the caller still owns one reference, which same
    // gives back.
    EXPECT_EQ(same.get(), fixed.get());
    Ref<> changing = adopt(send<id>(fixed, "mutableCopy"_sel));
    EXPECT_EQ(object_getClass(changing), objc_getClass("NSMutableArray"));
    send(changing, "addObject:"_sel, ns::boolean(true));
    EXPECT_EQ(send<unsigned long>(fixed, "count"_sel), 2u);
    // Copying a mutable array has to make a new immutable one, or clearing the source below would
    // empty the snapshot too.
    Ref<> snapshot = adopt(send<id>(changing, "copy"_sel));
    EXPECT_EQ(object_getClass(snapshot), objc_getClass("NSArray"));
    send(changing, "removeAllObjects"_sel);
    EXPECT_EQ(send<unsigned long>(snapshot, "count"_sel), 3u);

    EXPECT_TRUE(send<BOOL>(fixed, "isEqual:"_sel, ns::mutable_array({ns::string("a"), ns::real(1.0)})));
    EXPECT_FALSE(send<BOOL>(fixed, "isEqual:"_sel, ns::array({ns::integer(1), ns::string("a")})));
    EXPECT_FALSE(send<BOOL>(fixed, "isEqual:"_sel, ns::array({ns::string("a")})));

    Class cls = objc_getClass("NSMutableArray");
    id built = send<id>(cls, "arrayWithArray:"_sel, fixed);
    // The class that receives arrayWithArray: decides the class of the result, even from an
    // immutable source.
    EXPECT_EQ(object_getClass(built), cls);
    EXPECT_EQ(texts_of(built), (Strings{"a", "1"}));
    // Nil and a string both give an empty array here, unlike addObjectsFromArray:, which raises
    // for a string.
    EXPECT_EQ(send<unsigned long>(send<id>(cls, "arrayWithArray:"_sel, nil), "count"_sel), 0u);
    EXPECT_EQ(send<unsigned long>(send<id>(cls, "arrayWithArray:"_sel, ns::string("no")), "count"_sel), 0u);
    // Source and target are the same array, so the number to append must be settled beforehand: 2
    // elements become 4. A loop that followed the growing count would not end.
    send(built, "addObjectsFromArray:"_sel, built);
    EXPECT_EQ(texts_of(built), (Strings{"a", "1", "a", "1"}));

    Ref<> b = ns::string("b");
    const id objects[] = {b.get(), nil, fixed.get()};
    Ref<NSArray> of = ns::array_of(objects);
    EXPECT_EQ(object_getClass(of), objc_getClass("NSArray"));
    EXPECT_EQ(send<unsigned long>(of, "count"_sel), 2u) << "nil left out";
    // fixed stood at index 2 and moves to 1 because the nil before it is dropped.
    EXPECT_EQ(send<id>(of, "objectAtIndex:"_sel, 1ul), fixed.get()) << "held, not copied";
}

TEST(Collections, DescriptionsFollowThePlatformLayout) {
    AutoreleasePool pool;
    Ref<NSDictionary> nested = ns::dictionary(
        {{ns::string("name"), ns::string("two words")}, {ns::string("list"), ns::array({ns::integer(1), ns::real(2.5)})}});
    // Entries keep insertion order, each level indents by four spaces, dictionary entries end in a
    // semicolon and array items are separated by commas. The value with a space in it is quoted,
    // the plain keys are not.
    EXPECT_EQ(ns::to_string(send<id>(nested, "description"_sel)),
              "{\n    name = \"two words\";\n    list = (\n        1,\n        2.5\n    );\n}");
    Ref<NSMutableArray> loop = ns::mutable_array();
    send(loop, "addObject:"_sel, loop.get());
    EXPECT_NE(ns::to_string(send<id>(loop, "description"_sel)).find("..."), std::string::npos)
        << "a list that contains itself ends";
    // The list holds a reference to itself, so without this it would outlive both loop and the
    // pool.
    send(loop, "removeAllObjects"_sel);
}
