/*
 * Builds a small family of classes under NSObject, with instances for benchmarks to message. Each
 * class is allocated, given any methods of its own and registered before it is instantiated or
 * subclassed. The first request builds the set; later ones share it by reference.
 */
#include "bench_classes.h"

#include <string>

#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/runtime.h"

using namespace objc::literals;

namespace bench {

namespace {

long target_value(id, SEL) { return 1; }
long target_class_value(id, SEL) { return 2; }
long hook_base_value(id, SEL) { return 3; }

// Nothing here releases the instance, so it stays valid for later benchmarks.
id make_instance(Class cls) { return objc::send<id>(objc::send<id>(cls, "alloc"_sel), "init"_sel); }

BenchClasses build() {
    Class root = objc_getClass("NSObject");
    BenchClasses c;

    c.target = objc_allocateClassPair(root, "BenchTarget", 0);
    objc::add_method(c.target, "value"_sel, &target_value);
    objc::add_class_method(c.target, "classValue"_sel, &target_class_value);
    objc_registerClassPair(c.target);
    c.target_instance = make_instance(c.target);

    c.unrelated = objc_allocateClassPair(root, "BenchUnrelated", 0);
    objc::add_method(c.unrelated, "poke"_sel, &poke_a);
    objc_registerClassPair(c.unrelated);
    c.unrelated_poke = class_getInstanceMethod(c.unrelated, "poke"_sel);

    c.hook_base = objc_allocateClassPair(root, "BenchHookBase", 0);
    objc::add_method(c.hook_base, "value"_sel, &hook_base_value);
    objc_registerClassPair(c.hook_base);
    // The children, BenchHookChild0 to BenchHookChild199, add no methods, so "value" sent to one
    // resolves to hook_base's implementation.
    for (std::size_t i = 0; i < hook_subclass_count; ++i) {
        std::string name = "BenchHookChild" + std::to_string(i);
        Class child = objc_allocateClassPair(c.hook_base, name.c_str(), 0);
        objc_registerClassPair(child);
        // Only "init" is sent here; callers must send "value" themselves to warm that cache entry.
        c.hook_subclass_instances.push_back(make_instance(child));
    }
    return c;
}

}  // namespace

long poke_a(id, SEL) { return 10; }
long poke_b(id, SEL) { return 20; }

const BenchClasses& bench_classes() {
    // A second build would reuse class names already registered.
    static const BenchClasses classes = build();
    return classes;
}

}  // namespace bench
