/*
 * Callbacks run without m_mutex, over a vector that is never modified once published, so a
 * callback may itself add or remove observers.
 */
#include "turn_observers.h"

#include <algorithm>

namespace dispatch_impl {

std::uint64_t TurnObservers::add(Block<void()> before, Block<void()> after) {
    std::lock_guard lock(m_mutex);
    auto next = std::make_shared<std::vector<Observer>>(*m_observers);
    std::uint64_t id = m_next_id++;
    next->push_back(Observer{id, std::move(before), std::move(after)});
    m_observers = std::move(next);
    return id;
}

void TurnObservers::remove(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    auto next = std::make_shared<std::vector<Observer>>(*m_observers);
    auto removed = std::remove_if(next->begin(), next->end(), [id](const Observer& o) { return o.id == id; });
    // An unknown or already removed id leaves the published list in place.
    if (removed == next->end()) return;
    next->erase(removed, next->end());
    m_observers = std::move(next);
}

TurnObservers::Snapshot TurnObservers::snapshot() const {
    std::lock_guard lock(m_mutex);
    // The shared reference keeps the list and its blocks alive even if a remove replaces it
    // meanwhile.
    return m_observers;
}

void TurnObservers::run_before(const Snapshot& observers) {
    for (const Observer& observer : *observers)
        if (observer.before) observer.before();
}

void TurnObservers::run_after(const Snapshot& observers) {
    // Observers A and B run before as A, B and after as B, A, so B's pair nests inside A's.
    for (auto it = observers->rbegin(); it != observers->rend(); ++it)
        if (it->after) it->after();
}

}  // namespace dispatch_impl
