/*
 * Checks message sending on classes built at run time: lookup through superclasses, adding and
 * replacing methods, nil receivers, signature checks, +initialize, +load and resolvers. The
 * implementations are small functions that answer distinct numbers, so the value a send returns
 * tells which method was found. A first send fills the class's cache, so the tests that replace
 * methods send before and after the change to show that no stale entry answers. Two tests do this
 * while other threads keep sending.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "objc/block.h"
#include "test_classes.h"

using namespace objc;
using namespace objc::literals;

namespace {

long answer_one(id, SEL) { return 1; }
long answer_two(id, SEL) { return 2; }
long answer_three(id, SEL) { return 3; }
double scaled(id, SEL, double value, long factor) { return value * double(factor); }
TestRect rect_of(id, SEL) { return {1, 2, 3, 4}; }
// self is the class that received the message, so an inherited call makes an instance of the
// subclass. The result is autoreleased and the caller needs a pool.
id make_instance(id self, SEL) { return objc_autorelease(class_createInstance(reinterpret_cast<Class>(self), 0)); }

Ref<> instance_of(Class cls) { return adopt(send<id>(send<id>(cls, "alloc"_sel), "init"_sel)); }

// Implementations that answer their own index, one per selector of a crowded class.
template <long N>
long answer_index(id, SEL) {
    return N;
}
// Expands an index sequence into a table whose element k answers k: for 48 indices, function
// pointers from answer_index<0> to answer_index<47>.
template <std::size_t... N>
constexpr std::array<long (*)(id, SEL), sizeof...(N)> index_answers(std::index_sequence<N...>) {
    return {&answer_index<long(N)>...};
}

}  // namespace

TEST(Message, SendsFindInstanceAndClassMethodsThroughSuperclasses) {
    AutoreleasePool pool;
    Class base = make_class("Sender");
    add_method(base, "value"_sel, &answer_one);
    // The encoding gives the result first, then the two hidden arguments, then the declared ones:
    // d for the double result, @ for the receiver, : for the selector, d and q for the double and
    // the long.
    add_method(base, "scaled:by:"_sel, &scaled, "d@:dq");
    add_method(base, "rect"_sel, &rect_of);
    add_class_method(base, "make"_sel, &make_instance);
    objc_registerClassPair(base);
    Class derived = make_class("SenderChild", base);
    objc_registerClassPair(derived);

    id made = send<id>(derived, "make"_sel);
    EXPECT_EQ(object_getClass(made), derived) << "class methods are inherited by metaclasses";
    EXPECT_EQ(send<long>(made, "value"_sel), 1);
    // send takes the argument types from what is passed, so the long must be written 4L to match
    // q; send_as names the types and lets a plain 4 convert. 1.5 * 4 is 6.
    EXPECT_DOUBLE_EQ(send<double>(made, "scaled:by:"_sel, 1.5, 4L), 6.0);
    EXPECT_DOUBLE_EQ((send_as<double(double, long)>(made, "scaled:by:"_sel, 1.5, 4)), 6.0) << "named parameter types";
    TestRect r = send<TestRect>(made, "rect"_sel);
    EXPECT_EQ(r.w, 3);
    // The second send of each hits the cache; it must answer the same.
    EXPECT_EQ(send<long>(made, "value"_sel), 1);
    EXPECT_EQ(send<TestRect>(made, "rect"_sel).h, 4);
}

TEST(Message, MessagesToNilAnswerZeroForEveryResultType) {
    id nothing = nil;
    send(nothing, "anything"_sel);
    EXPECT_FALSE(send<BOOL>(nothing, "isOpen"_sel));
    EXPECT_EQ(send<long>(nothing, "count"_sel), 0);
    EXPECT_EQ(send<unsigned long>(nothing, "hash"_sel), 0u);
    EXPECT_EQ(send<double>(nothing, "doubleValue"_sel), 0.0);
    EXPECT_EQ(send<float>(nothing, "floatValue"_sel), 0.0f);
    EXPECT_EQ(send<id>(nothing, "objectAtIndex:"_sel, 3L), nil);
    EXPECT_EQ(send<Class>(nothing, "class"_sel), Nil);
    EXPECT_EQ(send<SEL>(nothing, "action"_sel), nullptr);
    TestRect r = send<TestRect>(nothing, "frame"_sel);
    EXPECT_EQ(r.x + r.y + r.w + r.h, 0.0);
    Block<void()> block = send<Block<void()>>(nothing, "completion"_sel);
    EXPECT_FALSE(block);
    // A nil receiver answers nil even when there is no class to search from.
    EXPECT_EQ(send_super<id>(Nil, nothing, "init"_sel), nil);
}

TEST(Message, AddMethodKeepsAnExistingMethodAndOverridesAnInheritedOne) {
    Class base = make_class("Adder");
    add_method(base, "value"_sel, &answer_one);
    objc_registerClassPair(base);
    Class derived = make_class("AdderChild", base);
    objc_registerClassPair(derived);
    Ref<> object = instance_of(derived);
    EXPECT_EQ(send<long>(object, "value"_sel), 1);

    EXPECT_FALSE(add_method(base, "value"_sel, &answer_two)) << "the class itself has it";
    EXPECT_EQ(send<long>(object, "value"_sel), 1);
    EXPECT_TRUE(add_method(derived, "value"_sel, &answer_three)) << "an inherited method does not count";
    EXPECT_EQ(send<long>(object, "value"_sel), 3);
    EXPECT_FALSE(class_addMethod(Nil, "value"_sel, reinterpret_cast<IMP>(&answer_one), "q@:"));
}

TEST(Message, InstancesMadeBeforeAMethodWasAddedAnswerIt) {
    Class cls = make_class("Late");
    objc_registerClassPair(cls);
    Ref<> early = instance_of(cls);
    // Asking before the method exists must not leave a lasting negative answer, since the same
    // question is true after the add.
    EXPECT_FALSE(send<BOOL>(early, "respondsToSelector:"_sel, "value"_sel));
    add_method(cls, "value"_sel, &answer_two);
    EXPECT_TRUE(send<BOOL>(early, "respondsToSelector:"_sel, "value"_sel));
    EXPECT_EQ(send<long>(early, "value"_sel), 2);
}

// A subclass with methods of its own, already messaged (its cache is warm), must see
// a replacement made afterwards on its superclass.
TEST(Message, ReplacingOnASuperclassReachesAWarmSubclassCache) {
    Class base = make_class("Warm");
    add_method(base, "value"_sel, &answer_one);
    objc_registerClassPair(base);
    Class derived = make_class("WarmChild", base);
    add_method(derived, "other"_sel, &answer_two);
    objc_registerClassPair(derived);
    Ref<> object = instance_of(derived);
    EXPECT_EQ(send<long>(object, "other"_sel), 2);
    EXPECT_EQ(send<long>(object, "value"_sel), 1);
    // This second send of value is answered from the subclass's cache, the very entry that the
    // replacement on the superclass has to make void.
    EXPECT_EQ(send<long>(object, "value"_sel), 1);

    IMP old = replace_method(base, "value"_sel, &answer_three);
    EXPECT_EQ(old, reinterpret_cast<IMP>(&answer_one));
    EXPECT_EQ(send<long>(object, "value"_sel), 3);
    // A second way to change the method, through its Method rather than the class, has to reach
    // the warm cache as well; value goes 1, 3, 2.
    method_setImplementation(class_getInstanceMethod(base, "value"_sel), reinterpret_cast<IMP>(&answer_two));
    EXPECT_EQ(send<long>(object, "value"_sel), 2);
}

// Replacing on a class that only inherits the method adds it there; the superclass
// keeps its own. (The add happens under the same lock as the lookup.)
TEST(Message, ReplacingAnInheritedMethodAddsItToTheSubclass) {
    Class base = make_class("Replaced");
    add_method(base, "value"_sel, &answer_one);
    objc_registerClassPair(base);
    Class derived = make_class("ReplacedChild", base);
    objc_registerClassPair(derived);
    Ref<> child = instance_of(derived), parent = instance_of(base);
    EXPECT_EQ(send<long>(child, "value"_sel), 1);

    // The result is the class's own previous implementation, not the inherited one, so null here
    // means that the method was added.
    EXPECT_EQ(replace_method(derived, "value"_sel, &answer_two), nullptr) << "the subclass had none of its own";
    EXPECT_EQ(send<long>(child, "value"_sel), 2);
    EXPECT_EQ(send<long>(parent, "value"_sel), 1);
    EXPECT_EQ(replace_method(derived, "value"_sel, &answer_three), reinterpret_cast<IMP>(&answer_two));
    EXPECT_EQ(send<long>(child, "value"_sel), 3);
    // With a null encoding no method is added and the result is null, just as after a successful
    // add; the next line tells the two apart.
    EXPECT_EQ(class_replaceMethod(derived, "other"_sel, reinterpret_cast<IMP>(&answer_one), nullptr), nullptr);
    EXPECT_FALSE(class_respondsToSelector(derived, "other"_sel)) << "without an encoding nothing is added";
}

TEST(MessageDeathTest, AWrongSignatureStopsWithBothEncodings) {
    Class cls = make_class("Strict");
    add_method(cls, "value"_sel, &answer_one);
    objc_registerClassPair(cls);
    Ref<> object = instance_of(cls);
    // The text is a regular expression, hence the escaped brackets, and it holds the unique class
    // name made for this test.
    std::string pattern = std::string("wrong signature for -\\[") + class_getName(cls) +
                          " value\\]: the method is 'q@:' but it was sent as 'd@:'";
    // The method returns long, encoded q, and the send asks for double, encoded d; the next one
    // passes a double that the method does not take, which adds a d at the end.
    EXPECT_DEATH(send<double>(object, "value"_sel), pattern);
    EXPECT_DEATH(send<long>(object, "value"_sel, 1.0), "sent as 'q@:d'");
}

TEST(MessageDeathTest, AnUnknownSelectorStops) {
    Class cls = make_class("Mute");
    objc_registerClassPair(cls);
    Ref<> object = instance_of(cls);
    EXPECT_DEATH(send(object, "noSuchThing"_sel), "noSuchThing\\]: unrecognized selector sent to instance");
}

TEST(MessageDeathTest, ADeclaredEncodingMustMatchTheFunction) {
    Class cls = make_class("Liar");
    EXPECT_DEATH(add_method(cls, "value"_sel, &answer_one, "v@:@"), "declared as 'v@:@' but its function type is 'q@:'");
}

namespace {
// Points at a vector local to the running test and must be set before a class that records is
// first messaged.
std::vector<std::string>* g_initialized;
void record_initialize(id self, SEL) { g_initialized->push_back(class_getName(reinterpret_cast<Class>(self))); }
int g_loads = 0;
void count_load(id, SEL) { ++g_loads; }
}  // namespace

TEST(Message, InitializeRunsBeforeTheFirstMessageSuperclassFirst) {
    std::vector<std::string> initialized;
    g_initialized = &initialized;
    Class base = make_class("Init");
    add_class_method(base, "initialize"_sel, &record_initialize);
    objc_registerClassPair(base);
    Class derived = make_class("InitChild", base);
    objc_registerClassPair(derived);
    EXPECT_TRUE(initialized.empty());
    // alloc is the first message to the subclass; it runs +initialize for the superclass and then
    // for the subclass. Later sends to either class add no entry.
    Ref<> object = instance_of(derived);
    // The subclass has no +initialize of its own, so the superclass's runs for it too.
    EXPECT_EQ(initialized, (std::vector<std::string>{class_getName(base), class_getName(derived)}));
    Ref<> again = instance_of(derived);
    Ref<> base_object = instance_of(base);
    EXPECT_EQ(initialized.size(), 2u);
}

TEST(Message, LoadRunsAtRegistrationOnlyWhenTheClassDefinesIt) {
    Class base = make_class("Loads");
    add_class_method(base, "load"_sel, &count_load);
    objc_registerClassPair(base);
    // The method has to be added before registration, since registration is what calls +load; a
    // subclass that merely inherits it calls nothing.
    EXPECT_EQ(g_loads, 1);
    Class derived = make_class("LoadsChild", base);
    objc_registerClassPair(derived);
    EXPECT_EQ(g_loads, 1);
}

TEST(Message, ConcurrentSendsWhileMethodsChange) {
    Class cls = make_class("Busy");
    add_method(cls, "value"_sel, &answer_one);
    objc_registerClassPair(cls);
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&] {
            // Autorelease pools belong to a thread, so each sender opens its own.
            AutoreleasePool pool;
            Ref<> object = instance_of(cls);
            while (!stop.load()) {
                long v = send<long>(object, "value"_sel);
                // The value may be either of the two, depending on the moment of the send, but
                // nothing else: 3 would be an answer from one of the classes registered meanwhile.
                ASSERT_TRUE(v == 1 || v == 2);
            }
        });
    // Even rounds install answer_two and odd ones answer_one, and each round also registers a
    // class, so methods and the set of classes change under the senders.
    for (int i = 0; i < 2000; ++i) {
        replace_method(cls, "value"_sel, i % 2 ? &answer_one : &answer_two);
        Class extra = make_class("BusyExtra");
        add_method(extra, "value"_sel, &answer_three);
        objc_registerClassPair(extra);
    }
    stop = true;
    for (auto& t : senders) t.join();
}

// One class answering many selectors, sent from many threads while its cache grows
// (methods keep being added) and is emptied again and again (each flush makes the
// next fill clear the table that other threads may still be probing). There are
// more threads than cores, so senders are preempted in the middle of lookups. Every
// send must answer its own selector's method: a torn entry shows up as a wrong
// answer, a table freed under a reader as a crash or a sanitizer report.
TEST(Message, ConcurrentSendsWhileACacheGrowsAndIsEmptied) {
    constexpr std::size_t count = 48, first = 4;
    constexpr auto answers = index_answers(std::make_index_sequence<count>());
    // Filled before the threads start and not changed after, so the senders can read it without a
    // lock.
    std::vector<SEL> selectors;
    for (std::size_t k = 0; k < count; ++k)
        selectors.push_back(sel_registerName(("answer" + std::to_string(k)).c_str()));
    Class cls = make_class("Crowded");
    for (std::size_t k = 0; k < first; ++k) add_method(cls, selectors[k], answers[k]);
    objc_registerClassPair(cls);
    // Changing a method here empties caches without altering what the crowded class answers, so
    // the expected numbers stay fixed.
    Class unrelated = make_class("Flusher");
    add_method(unrelated, "value"_sel, &answer_one);
    objc_registerClassPair(unrelated);
    Method flusher = class_getInstanceMethod(unrelated, "value"_sel);

    constexpr int threads = 32;
    // How many selectors have a method. It is raised with release order after the add and read
    // with acquire, so a sender that sees k + 1 can send selector k without meeting a missing
    // method.
    std::atomic<std::size_t> available{first};
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::atomic<long> wrong{0}, sends{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&, t] {
            AutoreleasePool pool;
            Ref<> object = instance_of(cls);
            started.fetch_add(1);
            // Threads start at different selectors, thread 5 at 5 % 4 = 1, and walk round those
            // available; when the limit rises from 4 to 5, selector 4 joins the walk.
            for (std::size_t k = std::size_t(t) % first; !stop.load();
                 k = (k + 1) % available.load(std::memory_order_acquire)) {
                if (send<long>(object, selectors[k]) != long(k)) wrong.fetch_add(1);
                sends.fetch_add(1, std::memory_order_relaxed);
            }
        });
    while (started.load() < threads) std::this_thread::yield();
    // Adds 44 methods one at a time with 50 flushes after each, so growth and emptying meet at
    // many sizes.
    for (std::size_t k = first; k < count; ++k) {
        add_method(cls, selectors[k], answers[k]);
        available.store(k + 1, std::memory_order_release);
        for (int i = 0; i < 50; ++i)
            method_setImplementation(flusher, reinterpret_cast<IMP>(i % 2 ? &answer_one : &answer_two));
    }
    // Until the senders have made enough sends among the flushes, however the threads
    // are scheduled.
    for (int i = 0; sends.load() < 2000000; ++i)
        method_setImplementation(flusher, reinterpret_cast<IMP>(i % 2 ? &answer_one : &answer_two));
    stop = true;
    for (auto& t : senders) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

namespace {
long resolved_value(id, SEL) { return 42; }
long resolved_class_value(id, SEL) { return 7; }
std::vector<std::string>* g_resolved;
// self is the class, so the method lands among its instance methods, and the result of
// class_addMethod tells the runtime whether it was added. Other selectors are recorded and
// declined.
BOOL resolve_instance(id self, SEL, SEL sel) {
    g_resolved->push_back(std::string("instance ") + sel_getName(sel));
    if (sel != "lazyValue"_sel) return NO;
    return class_addMethod(reinterpret_cast<Class>(self), sel, reinterpret_cast<IMP>(&resolved_value), "q@:");
}
BOOL resolve_class(id self, SEL, SEL sel) {
    g_resolved->push_back(std::string("class ") + sel_getName(sel));
    if (sel != "lazyClassValue"_sel) return NO;
    // Class methods live on the metaclass, which object_getClass gives for a class.
    return class_addMethod(object_getClass(self), sel, reinterpret_cast<IMP>(&resolved_class_value), "q@:");
}
}  // namespace

// The runtime offers a selector a class lacks to +resolveInstanceMethod: (for a class
// receiver, +resolveClassMethod:) before it gives up, both for a send and for
// respondsToSelector:; a method added there is then found, and cached, as any other.
TEST(MessageDeathTest, AResolverIsAskedForAMissingMethodBySendsAndRespondsToSelector) {
    std::vector<std::string> resolved;
    g_resolved = &resolved;
    Class cls = make_class("Lazy");
    add_class_method(cls, "resolveInstanceMethod:"_sel, &resolve_instance);
    add_class_method(cls, "resolveClassMethod:"_sel, &resolve_class);
    objc_registerClassPair(cls);
    Ref<> object = instance_of(cls);

    // The question alone makes the resolver add the method, so the two sends below find it without
    // asking again; that leaves one entry for it in the list.
    EXPECT_TRUE(send<BOOL>(object, "respondsToSelector:"_sel, "lazyValue"_sel));
    EXPECT_EQ(send<long>(object, "lazyValue"_sel), 42);
    EXPECT_EQ(send<long>(object, "lazyValue"_sel), 42);
    EXPECT_EQ(send<long>(cls, "lazyClassValue"_sel), 7);
    EXPECT_FALSE(send<BOOL>(object, "respondsToSelector:"_sel, "stillMissing"_sel));
    EXPECT_EQ(resolved, (std::vector<std::string>{"instance lazyValue", "class lazyClassValue", "instance stillMissing"}))
        << "asked once per missing method, before it exists";

    Class subclass = make_class("LazyChild", cls);
    objc_registerClassPair(subclass);
    EXPECT_EQ(send<long>(instance_of(subclass), "lazyValue"_sel), 42) << "inherited once resolved";
    EXPECT_DEATH(send(object, "stillMissing"_sel), "stillMissing\\]: unrecognized selector sent to instance");
}

// -doesNotRecognizeSelector: ends the process as a send of an unknown selector does;
// a class can send it for a method it means not to have.
TEST(MessageDeathTest, DoesNotRecognizeSelectorStopsAsAnUnknownSelector) {
    Class cls = make_class("Refusing");
    objc_registerClassPair(cls);
    Ref<> object = instance_of(cls);
    const std::string name = class_getName(cls);
    EXPECT_DEATH(send_as<void(SEL)>(object, "doesNotRecognizeSelector:"_sel, "gone"_sel),
                 "-\\[" + name + " gone\\]: unrecognized selector sent to instance");
}
