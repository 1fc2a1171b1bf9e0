/*
 * Serves a stored atomic reading until the one-way switch to real time, and afterwards a base
 * reading plus the host time elapsed since the switch.
 */
#include "queue_clock.h"

#include <algorithm>

namespace dispatch_impl {

std::uint64_t QueueClock::now() const {
    if (!is_real_time()) return m_virtual.load(std::memory_order_acquire);
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now() - m_host_base).count();
    // Clamped before the cast, since a negative count would turn into a huge unsigned reading.
    return m_real_base + std::uint64_t(std::max<std::int64_t>(elapsed, 0));
}

void QueueClock::set(std::uint64_t reading) {
    if (is_real_time()) return;
    if (reading > m_virtual.load(std::memory_order_relaxed)) m_virtual.store(reading, std::memory_order_release);
}

void QueueClock::use_real_time() {
    if (is_real_time()) return;
    m_real_base = m_virtual.load(std::memory_order_relaxed);
    m_host_base = HostClock::now();
    // Stored last: a thread that sees true here also sees both bases, which aren't atomic
    // themselves.
    m_real_time.store(true, std::memory_order_release);
}

QueueClock::HostClock::time_point QueueClock::to_host(std::uint64_t reading) const {
    // Also keeps the unsigned subtraction below from wrapping.
    if (reading <= m_real_base) return m_host_base;
    // Far-future readings (FOREVER) must not overflow the host clock's duration.
    std::uint64_t offset = std::min<std::uint64_t>(reading - m_real_base, std::uint64_t(1) << 62);
    // With a base of 1000000000, reading 3000000000 lands two seconds after m_host_base.
    return m_host_base + std::chrono::duration_cast<HostClock::duration>(std::chrono::nanoseconds(offset));
}

}  // namespace dispatch_impl
