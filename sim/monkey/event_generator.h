#pragma once

// EventGenerator: the next thing a person does to a running monkey device, as one
// scenario line, chosen from the state JSON the device shows now (its screen, its
// windows and where they are, the switcher's cards, the quick-action menu, the
// scenes) so that most events reach something: taps, double taps, long presses and
// drags anywhere and on named targets (cards, icons, title bars, buttons, stretch
// handles), quick actions, switcher and home, device and status-bar turns,
// launches and terminations, layer and scene changes, theme and scale-mode files
// changed, raw touches, and waits. A few events name what is not there (a window
// past the last), which the runner refuses, as a person misses.
//
// One kind of event per row of a weighted table (event_generator.cpp). Every line
// parses as a line after `boot`.
//
// Thread rule: one owner; pure but for the random source it draws from.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "json/json_value.h"
#include "monkey/device_plan.h"
#include "monkey/random_source.h"

namespace sim::monkey {

// Where a drag of window N's title bar or stretch handle begins, as the runner
// finds it on the live device (nothing: not reachable, or not asked). Without it
// the generator estimates the point from the state.
struct TargetProbe {
    std::function<std::optional<std::array<double, 2>>(long window)> title, stretch;
};

struct Event {
    std::string line;
    // Host files the line copies into the device.
    std::vector<HostFile> files;
};

class EventGenerator {
public:
    EventGenerator(RandomSource& random, std::vector<std::string> apps, FileNames& names, TargetProbe probe = {})
        : m_random(random), m_apps(std::move(apps)), m_names(names), m_probe(std::move(probe)) {}

    // The next event for a device in this state (`state`'s JSON).
    Event next(const json::Value& state);

    // The weighted table's rows read these.
    RandomSource& random() { return m_random; }
    const std::vector<std::string>& apps() const { return m_apps; }
    FileNames& names() { return m_names; }
    const TargetProbe& probe() const { return m_probe; }

private:
    RandomSource& m_random;
    std::vector<std::string> m_apps;
    FileNames& m_names;
    TargetProbe m_probe;
    // A raw touch is down (from a `touch down` line) until its `touch up`.
    bool m_finger_down = false;
    int m_touch_moves = 0;
};

}  // namespace sim::monkey
