// Autorelease pools: a per-thread stack of objects owed one release. A token marks
// where a pool began; popping releases everything above it, newest first. Objects
// autoreleased with no pool pushed go to the bottom of the stack and are released
// when the thread's outermost pool (token nullptr) is popped or the thread ends.

#include <vector>

#include "class_data.h"

namespace {

struct PoolStack {
    std::vector<id> objects;
    ~PoolStack() { drain_to(0); }
    void drain_to(std::size_t mark) {
        while (objects.size() > mark) {
            id object = objects.back();
            objects.pop_back();
            objc_release(object);
        }
    }
};

PoolStack& stack() {
    thread_local PoolStack pools;
    return pools;
}

}  // namespace

void* objc_autoreleasePoolPush() {
    // Tokens are positions; position 0 stands for "everything", so add one.
    return reinterpret_cast<void*>(stack().objects.size() + 1);
}

void objc_autoreleasePoolPop(void* token) {
    std::size_t mark = token ? reinterpret_cast<std::size_t>(token) - 1 : 0;
    stack().drain_to(mark);
}

id objc_autorelease(id object) {
    if (object) stack().objects.push_back(object);
    return object;
}
