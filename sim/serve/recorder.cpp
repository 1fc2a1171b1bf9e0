/*
 * Builds a replayable scenario by keeping a second clock that runs as the replay would. Each
 * action first adds the waits that bring this clock up to the live instant, then its line, then
 * the time the line itself takes.
 */
#include "serve/recorder.h"

#include <charconv>
#include <cstdio>

#include "scenario/arguments.h"

namespace sim::serve {

namespace {

// One `wait` may say at most the language's longest wait.
constexpr std::uint64_t longest_wait_ns = static_cast<std::uint64_t>(scenario::max_wait_seconds) * 1'000'000'000ull;

}  // namespace

std::string seconds_text(std::uint64_t ns) {
    char text[48];
    std::snprintf(text, sizeof text, "%llu.%09llu", static_cast<unsigned long long>(ns / 1'000'000'000ull),
                  static_cast<unsigned long long>(ns % 1'000'000'000ull));
    std::string out(text);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

std::string number_text(double value) {
    if (value == 0) return "0";  // also -0
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "0";
}

void Recorder::begin(std::vector<std::string> lines, std::uint64_t device_now) {
    m_lines = std::move(lines);
    m_replay_clock = device_now;
}

void Recorder::wait_until(std::vector<std::string>& lines, std::uint64_t& replay_clock, std::uint64_t at) const {
    while (at > replay_clock) {
        const std::uint64_t step = std::min(at - replay_clock, longest_wait_ns);
        lines.push_back("wait " + seconds_text(step));
        replay_clock += step;
    }
}

void Recorder::action(std::uint64_t at, const std::string& line, std::uint64_t replay_ns) {
    // After a tap at 1 s that replays in 0.05 s the clock is at 1.05 s: an action at 1.02 s gets
    // no wait, one at 1.5 s gets "wait 0.45".
    wait_until(m_lines, m_replay_clock, at);
    m_lines.push_back(line);
    m_replay_clock += replay_ns;
}

void Recorder::comment(const std::string& text) { m_lines.push_back("# " + text); }

std::string Recorder::text(std::uint64_t device_now) const {
    // Works on copies, so the closing wait is not stored and recording can go on afterwards.
    std::vector<std::string> lines = m_lines;
    std::uint64_t replay_clock = m_replay_clock;
    wait_until(lines, replay_clock, device_now);
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace sim::serve
