#pragma once

// RandomSource: the monkey's one source of chance. The same seed gives the same
// numbers on every machine and standard library (the standard distributions are
// not specified bit for bit, so none is used): a campaign is reproducible from its
// seed alone. SplitMix64 underneath; numbers printed into scenario lines are
// rounded so that the line reads back as the value it was made from.
//
// Thread rule: one owner.

#include <cstdint>
#include <span>
#include <string>

namespace sim::monkey {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : m_state(seed) {}

    // The seed of an independent stream for part `index` of this one (a run of a
    // campaign), the same whatever was drawn before.
    static std::uint64_t derive(std::uint64_t seed, std::uint64_t index);

    std::uint64_t next();
    // 0 to n - 1 (0 when n is 0).
    std::uint64_t below(std::uint64_t n);
    // low to high, both included.
    long between(long low, long high);
    // A number in [low, high), rounded to `decimals` places.
    double real(double low, double high, int decimals = 1);
    bool chance(double probability);

    template <typename T>
    const T& pick(std::span<const T> items) {
        return items[below(items.size())];
    }

private:
    std::uint64_t m_state;
};

// A number as a scenario line writes it: no exponent, no trailing zeros.
std::string number_text(double value);

}  // namespace sim::monkey
