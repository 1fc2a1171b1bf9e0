#pragma once

// LiveClock: the device's clock following the host's while a page is open. The
// main queue keeps its virtual clock; this says where it should be now, so the
// device loop advances it there (running what falls due on the way), and where
// the host will be when the device reaches a given reading.
//
//   running   a page is open and the person has not paused: the device clock moves
//             `speed` device seconds per host second (1, or 0.1 for slow motion)
//   stopped   paused, or no page open: the device clock stands still
//
// Each change of speed or of running re-anchors at the current readings, so the
// device clock never jumps.
//
// Thread rule: the device thread only.

#include <chrono>
#include <cstdint>
#include <optional>

namespace sim::serve {

class LiveClock {
public:
    using Host = std::chrono::steady_clock;

    // `device_now` is the device clock's reading at the start.
    explicit LiveClock(std::uint64_t device_now);

    // Where the device clock should be at `host_now`; never before `device_now`.
    std::uint64_t target(std::uint64_t device_now, Host::time_point host_now) const;
    // The host instant at which the device clock reaches `device_reading`, or
    // nothing while stopped.
    std::optional<Host::time_point> host_time_of(std::uint64_t device_reading) const;

    bool running() const { return m_pages > 0 && !m_paused; }
    bool paused() const { return m_paused; }
    double speed() const { return m_speed; }

    // Each takes the device clock's reading now.
    void set_paused(bool paused, std::uint64_t device_now, Host::time_point host_now);
    void set_speed(double speed, std::uint64_t device_now, Host::time_point host_now);
    void set_pages(int pages, std::uint64_t device_now, Host::time_point host_now);

private:
    void anchor(std::uint64_t device_now, Host::time_point host_now);

    std::uint64_t m_anchor_device = 0;
    Host::time_point m_anchor_host{};
    double m_speed = 1;
    bool m_paused = false;
    int m_pages = 0;
};

}  // namespace sim::serve
