// The mix's last stage, run for every 23 ms block the device asks for (on the page, on the
// main thread): the limiter over a loud block against the bare conversion from the mixer's
// 16 bits to floats and back that it needs anyway. Goal: a block limited in well under 2% of
// its own length (460 us).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/Mastering.h"

namespace {

constexpr int kFrames = 1024;

std::vector<std::int16_t> loudBlock() {
    std::vector<std::int16_t> s(kFrames * 2);
    for (int i = 0; i < kFrames; ++i) {
        const double t = i / 44100.0;
        const double x = 1.6 * std::sin(2 * 3.14159265 * 55 * t) + 0.5 * std::sin(2 * 3.14159265 * 900 * t);
        s[std::size_t(2 * i)] = std::int16_t(std::lround(std::fmax(-1, std::fmin(1, x / 2.2)) * 32767));
        s[std::size_t(2 * i + 1)] = s[std::size_t(2 * i)];
    }
    return s;
}

template <bool Limit> void mixBlock(benchmark::State& state) {
    const std::vector<std::int16_t> in = loudBlock();
    std::vector<std::int16_t> out(in.size());
    std::vector<float> buf(in.size());
    engine::Limiter limiter(2);
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i) buf[i] = float(in[i]) * (4.0f / 32768);
        if constexpr (Limit) limiter.process(buf.data(), kFrames);
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = std::int16_t(std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, buf[i] * 32768))));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_MixBlockLimited(benchmark::State& state) {
    mixBlock<true>(state);
}
BENCHMARK(BM_MixBlockLimited)->Unit(benchmark::kMicrosecond);

void BM_MixBlockConversionBaseline(benchmark::State& state) {
    mixBlock<false>(state);
}
BENCHMARK(BM_MixBlockConversionBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
