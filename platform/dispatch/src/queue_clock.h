#pragma once

// The main queue's clock. Virtual until switched to real time: the virtual reading
// moves only when the driver sets it; the real-time reading follows the host's
// monotonic clock, continuing from the virtual reading at the switch so that time
// never goes backwards.
//
// Thread rule: now() and to_host() may be read from any thread; set() and
// use_real_time() are called by the driver on the main thread.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace dispatch_impl {

// a + b on the clock, never past DISPATCH_TIME_FOREVER (all bits set).
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = a + b;
    return sum < a ? ~std::uint64_t(0) : sum;
}

class QueueClock {
public:
    using HostClock = std::chrono::steady_clock;

    // The virtual clock's first reading: one second, so that no instant is 0
    // (DISPATCH_TIME_NOW).
    static constexpr std::uint64_t initial_reading = 1000000000ull;

    std::uint64_t now() const;
    bool is_real_time() const { return m_real_time.load(std::memory_order_acquire); }

    // Virtual clock only; a reading earlier than now is ignored.
    void set(std::uint64_t reading);
    void use_real_time();

    // The host instant at which the real-time clock reads `reading`.
    HostClock::time_point to_host(std::uint64_t reading) const;

private:
    std::atomic<std::uint64_t> m_virtual{initial_reading};
    std::atomic<bool> m_real_time{false};
    // Written once before m_real_time is published.
    std::uint64_t m_real_base = 0;
    HostClock::time_point m_host_base{};
};

}  // namespace dispatch_impl
