#include "engine/core/Random.h"

namespace engine {
namespace {

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

void Random::reseed(std::uint64_t seed) {
    // splitmix advances the local seed each time, so even seed 0 avoids the all-zero state, from
    // which the generator could never leave.
    for (auto& s : s_) s = splitmix(seed);
}

// xoshiro256**: small, fast, and the same sequence on every platform.
std::uint64_t Random::next() {
    std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uint64_t span = std::uint64_t(std::int64_t(hi) - lo);
    // Rejection keeps every value equally likely.
    std::uint64_t limit = ~0ull - (~0ull % span);
    std::uint64_t r;
    do r = next();
    while (r >= limit);
    return int(lo + std::int64_t(r % span));
}

float Random::value() {
    // 24 bits over [0, 2^24], so both ends are reachable.
    std::uint64_t r = next() % ((1u << 24) + 1);
    return float(r) / float(1u << 24);
}

float Random::range(float lo, float hi) {
    return lo + (hi - lo) * value();
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        // Braces evaluate left to right, which fixes the draw order of x, y and z. About 52% of
        // tries land inside the sphere, so the number of draws varies.
        Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1.0f) return p;
    }
}

} // namespace engine
