/*
 * Converts between device and host time along a straight line through one anchor pair; each setter
 * moves that anchor to the readings it is given before it changes the line's slope or whether time
 * moves at all.
 */
#include "serve/live_clock.h"

#include <cmath>

namespace sim::serve {

LiveClock::LiveClock(std::uint64_t device_now) : m_anchor_device(device_now), m_anchor_host(Host::now()) {}

void LiveClock::anchor(std::uint64_t device_now, Host::time_point host_now) {
    m_anchor_device = device_now;
    m_anchor_host = host_now;
}

std::uint64_t LiveClock::target(std::uint64_t device_now, Host::time_point host_now) const {
    if (!running() || host_now <= m_anchor_host) return device_now;
    const double elapsed = std::chrono::duration<double, std::nano>(host_now - m_anchor_host).count() * m_speed;
    // At speed 0.1, 50 ms of host time past the anchor adds 5,000,000 ns to the anchor's device
    // reading.
    const auto reading = m_anchor_device + static_cast<std::uint64_t>(std::llround(elapsed));
    return reading > device_now ? reading : device_now;
}

std::optional<LiveClock::Host::time_point> LiveClock::host_time_of(std::uint64_t device_reading) const {
    if (!running()) return std::nullopt;
    if (device_reading <= m_anchor_device) return m_anchor_host;
    const double host_ns = static_cast<double>(device_reading - m_anchor_device) / m_speed;
    // Rounded up, so a caller that waits until this instant does not wake a fraction of a
    // nanosecond before the reading is reached.
    return m_anchor_host + std::chrono::nanoseconds(static_cast<std::int64_t>(std::ceil(host_ns)));
}

void LiveClock::set_paused(bool paused, std::uint64_t device_now, Host::time_point host_now) {
    anchor(device_now, host_now);
    m_paused = paused;
}

void LiveClock::set_speed(double speed, std::uint64_t device_now, Host::time_point host_now) {
    anchor(device_now, host_now);
    m_speed = speed;
}

void LiveClock::set_pages(int pages, std::uint64_t device_now, Host::time_point host_now) {
    anchor(device_now, host_now);
    m_pages = pages;
}

}  // namespace sim::serve
