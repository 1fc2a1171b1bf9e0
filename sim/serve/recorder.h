#pragma once

// Recorder: what is done in the live page written down as a scenario that
// `vantric-sim run` replays to the same state. It starts from lines that rebuild
// the device as it was when recording began (the settings, `boot`, the served
// scenario's actions), then takes each action at the device-clock instant it
// happened, with `wait` lines for the time between.
//
// An action's line may take time of its own when replayed (a named tap takes 0.05 s,
// a long press its hold): `replay_ns` says how much. The recorder keeps the replay's
// clock and waits only for what is left, so replayed actions start when they
// started live; where a replayed action ends later than the next live one starts,
// the next follows at once and the difference is made up by the following wait.
//
// Thread rule: the device thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace sim::serve {

class Recorder {
public:
    // `lines` rebuild the device as it is at `device_now` (a clock reading, in
    // nanoseconds); a replay of them ends at the same reading.
    void begin(std::vector<std::string> lines, std::uint64_t device_now);

    // An action that happened at `at` (a device clock reading).
    void action(std::uint64_t at, const std::string& line, std::uint64_t replay_ns = 0);
    // A comment line ("# ..."), for a reader of the scenario.
    void comment(const std::string& text);

    // The scenario so far, ending with a wait up to `device_now`.
    std::string text(std::uint64_t device_now) const;

private:
    // Waits up to `at` on the replay's clock.
    void wait_until(std::vector<std::string>& lines, std::uint64_t& replay_clock, std::uint64_t at) const;

    std::vector<std::string> m_lines;
    std::uint64_t m_replay_clock = 0;
};

// "0.25" for 250 ms: seconds with up to nine decimals, exact to the nanosecond.
std::string seconds_text(std::uint64_t ns);
// A number as the scenario language reads it back exactly (the shortest form).
std::string number_text(double value);

}  // namespace sim::serve
