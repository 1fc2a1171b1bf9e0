/* The same operations as bench_runtime, measured against the GNU Objective-C
 * runtime, for a side-by-side figure. Prints one JSON line per operation:
 * {"name": ..., "ns_per_op": ...}, the fastest of several timed rounds.
 * Built by compare.sh with gcc -x objective-c ... -lobjc. */

#include <objc/runtime.h>
#include <objc/message.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

__attribute__((objc_root_class))
@interface BenchRoot {
    Class isa;
}
+ (id)alloc;
+ (long)classValue;
- (long)value;
@end

@implementation BenchRoot
+ (id)alloc { return class_createInstance(self, 0); }
+ (long)classValue { return 3; }
- (long)value { return 1; }
@end

static long poke_a(id self, SEL _cmd) { (void)self; (void)_cmd; return 7; }
static long poke_b(id self, SEL _cmd) { (void)self; (void)_cmd; return 8; }
static long hook_a(id self, SEL _cmd) { (void)self; (void)_cmd; return 5; }
static long hook_b(id self, SEL _cmd) { (void)self; (void)_cmd; return 6; }

static double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

static volatile long sink;

static void report(const char *name, double best) { printf("{\"name\": \"%s\", \"ns_per_op\": %.3f}\n", name, best); }

#define ROUNDS 10
#define TIME_LOOP(name, iterations, setup, body)                 \
    do {                                                         \
        double best = 1e30;                                      \
        for (int round = 0; round < ROUNDS; ++round) {           \
            setup;                                               \
            double start = now_ns();                             \
            for (long i = 0; i < (iterations); ++i) { body; }    \
            double per = (now_ns() - start) / (iterations);      \
            if (per < best) best = per;                          \
        }                                                        \
        report(name, best);                                      \
    } while (0)

static Class make_subclass(Class base, const char *stem, int n) {
    char name[64];
    snprintf(name, sizeof name, "%s%d", stem, n);
    Class cls = objc_allocateClassPair(base, name, 0);
    objc_registerClassPair(cls);
    return cls;
}

int main(void) {
    id receiver = [BenchRoot alloc];
    id nothing = nil;
    Class root = objc_getClass("BenchRoot");
    long total = 0;

    TIME_LOOP("send_cached_instance", 20000000L, (void)0, total += [receiver value]);
    TIME_LOOP("send_class_method", 20000000L, (void)0, total += [BenchRoot classValue]);
    TIME_LOOP("send_nil", 20000000L, (void)0, total += [nothing value]);

    Class unrelated = make_subclass(root, "Unrelated", 0);
    class_addMethod(unrelated, sel_registerName("poke"), (IMP)poke_a, "q@:");
    Method poke = class_getInstanceMethod(unrelated, sel_registerName("poke"));
    TIME_LOOP("send_after_invalidation", 20000L, (void)0, {
        method_setImplementation(poke, (i & 1) ? (IMP)poke_a : (IMP)poke_b);
        total += [receiver value];
    });

    TIME_LOOP("objc_getClass", 2000000L, (void)0, total += (long)objc_getClass("BenchRoot"));

    static int fresh = 0;
    TIME_LOOP("class_addMethod", 2000L, Class target = make_subclass(root, "Adder", fresh++), {
        char selector[32];
        snprintf(selector, sizeof selector, "m%ld", i);
        class_addMethod(target, sel_registerName(selector), (IMP)poke_a, "q@:");
    });

    Class hook_base = make_subclass(root, "HookBase", 0);
    id subclass_instances[200];
    for (int n = 0; n < 200; ++n) subclass_instances[n] = class_createInstance(make_subclass(hook_base, "HookChild", n), 0);
    Method hooked = class_getInstanceMethod(hook_base, sel_registerName("value"));
    if (!hooked) {
        class_addMethod(hook_base, sel_registerName("value"), (IMP)hook_a, "q@:");
        hooked = class_getInstanceMethod(hook_base, sel_registerName("value"));
    }
    TIME_LOOP("hook_many_subclasses_resend", 2000L, (void)0, {
        method_setImplementation(hooked, (i & 1) ? (IMP)hook_a : (IMP)hook_b);
        for (int n = 0; n < 200; ++n) total += [subclass_instances[n] value];
    });

    sink = total;
    return 0;
}
