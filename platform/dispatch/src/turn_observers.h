#pragma once

// The callbacks run around every turn of the main queue. Registration is
// copy-on-write: a turn takes a snapshot when it begins and calls exactly that
// snapshot's "before" callbacks in order and its "after" callbacks in reverse order,
// so pairs stay balanced even when observers come and go during the turn.
//
// Thread rule: add and remove from any thread; snapshots are used on the main thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "objc/block.h"

namespace dispatch_impl {

class TurnObservers {
public:
    struct Observer {
        std::uint64_t id;
        Block<void()> before;
        Block<void()> after;
    };
    using Snapshot = std::shared_ptr<const std::vector<Observer>>;

    std::uint64_t add(Block<void()> before, Block<void()> after);
    void remove(std::uint64_t id);
    Snapshot snapshot() const;

    static void run_before(const Snapshot& observers);
    static void run_after(const Snapshot& observers);

private:
    mutable std::mutex m_mutex;
    Snapshot m_observers = std::make_shared<const std::vector<Observer>>();
    std::uint64_t m_next_id = 1;
};

}  // namespace dispatch_impl
