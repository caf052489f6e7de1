#pragma once
// The one random source of the game. Seeded, so a seed and an input script replay a run.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    // An integer in [lo, hi): the upper bound is excluded. hi <= lo gives lo.
    int range(int lo, int hi);
    // A float in [lo, hi], both bounds included.
    float range(float lo, float hi);
    // A float in [0, 1].
    float value();
    // A point inside the unit sphere (uniform by volume).
    Vec3 insideUnitSphere();

    std::uint64_t next(); // raw 64 bits
    // The whole generator: where the sequence stands, for comparing runs, and so a replay can
    // start where a recording did.
    using State = std::array<std::uint64_t, 4>;
    State state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    void setState(const State& s) {
        for (int i = 0; i < 4; ++i) s_[i] = s[std::size_t(i)];
    }

private:
    std::uint64_t s_[4];
};

} // namespace engine
