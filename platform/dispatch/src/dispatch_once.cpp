// Once-only initialisation. The guard moves from "not started" to "running" (won by
// one thread with a compare-and-swap) to "done"; the others block on the guard until
// it reads "done". A guard is a plain long so that a zeroed static works.

#include <algorithm>
#include <atomic>
#include <vector>

#include "dispatch/dispatch.h"
#include "platform/fatal.h"

namespace {

constexpr long not_started = 0;
constexpr long running = 1;
constexpr long done = ~0l;

// The guards whose blocks this thread is running now, to catch a block that waits
// for its own guard and would otherwise hang forever.
thread_local std::vector<const dispatch_once_t*> t_running;

}  // namespace

void dispatch_once(dispatch_once_t* predicate, Block<void()> block) {
    if (!predicate || !block) return;
    std::atomic_ref<long> state(*predicate);
    if (state.load(std::memory_order_acquire) == done) return;

    long expected = not_started;
    if (state.compare_exchange_strong(expected, running, std::memory_order_acq_rel, std::memory_order_acquire)) {
        t_running.push_back(predicate);
        block();
        t_running.pop_back();
        state.store(done, std::memory_order_release);
        state.notify_all();
        return;
    }
    if (std::find(t_running.begin(), t_running.end(), predicate) != t_running.end())
        platform::fatal("dispatch", "dispatch_once: the block called dispatch_once for its own guard");
    for (long seen = expected; seen != done; seen = state.load(std::memory_order_acquire)) state.wait(seen);
}
