#include "engine/input/ReplayCoder.h"

#include <algorithm>

namespace engine::replaycoder {
namespace {

// One probability a context: the chance of a 1 in 16 bits, and how many bits it has seen,
// so a fresh context learns fast (a link is a few kilobytes: there is little to learn from).
struct Bit {
    std::uint16_t p = 32768;
    std::uint8_t seen = 0;
    void update(int bit) {
        const int target = bit ? 65535 : 0;
        p = std::uint16_t(int(p) + (target - int(p)) / (seen + 2));
        if (seen < 60) ++seen;
    }
};

// The logistic curve and its inverse on 12-bit chances, from a table, in integers.
int squash(int d) {
    static constexpr int t[33] = {1,    2,    3,    6,    10,   16,   27,   45,   73,   120,  194,
                                  310,  488,  747,  1101, 1546, 2047, 2549, 2994, 3348, 3607, 3785,
                                  3901, 3975, 4024, 4050, 4068, 4079, 4085, 4089, 4092, 4093, 4094};
    if (d > 2047) return 4095;
    if (d < -2047) return 1;
    const int w = d & 127;
    d = (d >> 7) + 16;
    return (t[d] * (128 - w) + t[d + 1] * w + 64) >> 7;
}

int stretch(int p) {
    static const auto table = [] {
        std::vector<short> t(4096);
        int pi = 0;
        for (int x = -2047; x <= 2047; ++x) {
            const int v = squash(x);
            for (int j = pi; j <= v; ++j) t[std::size_t(j)] = short(x);
            pi = v + 1;
        }
        for (int j = pi; j < 4096; ++j) t[std::size_t(j)] = 2047;
        return t;
    }();
    return table[std::size_t(p)];
}

// The bits of the byte so far seen after no byte, after the last one and after the last two,
// mixed by weights that learn which of them predicts best.
class Model {
public:
    static constexpr int kInputs = 4;
    Model() : o1_(256 * 256), o2_(std::size_t(1) << 20) {
        for (int& w : weights_) w = 1 << 14;
    }
    // The chance of a 1, 12 bits, never 0 nor 4096.
    std::uint32_t p() {
        bits_[0] = &o0_[node_];
        bits_[1] = &o1_[previous_ * 256 + node_];
        bits_[2] = &o2_[(hash_ + node_ * 0x9E3779B1u) >> 12];
        for (int i = 0; i < 3; ++i) in_[i] = stretch(bits_[i]->p >> 4);
        in_[3] = 256;
        std::int64_t dot = 0;
        for (int i = 0; i < kInputs; ++i) dot += std::int64_t(in_[i]) * weights_[i];
        mixed_ = squash(int(std::clamp<std::int64_t>(dot >> 16, -2047, 2047)));
        return std::uint32_t(std::clamp(mixed_, 1, 4095));
    }
    void update(int bit) {
        const int err = ((bit << 12) - mixed_) * 6;
        for (int i = 0; i < kInputs; ++i) weights_[i] += (in_[i] * err) >> 10;
        for (Bit* b : bits_) b->update(bit);
        node_ = node_ * 2 + unsigned(bit);
        if (node_ >= 256) {
            const unsigned byte = node_ & 255;
            hash_ = ((previous_ << 8) | byte) * 0x2545F491u + 0x7F4A7C15u;
            previous_ = byte;
            node_ = 1;
        }
    }

private:
    Bit o0_[256];
    std::vector<Bit> o1_, o2_;
    Bit* bits_[3] = {};
    int in_[kInputs] = {};
    int weights_[kInputs];
    int mixed_ = 2048;
    unsigned previous_ = 0, node_ = 1;
    std::uint32_t hash_ = 0;
};

// Where a bit splits the range [x1, x2]: the 1s below, the 0s above.
std::uint32_t split(std::uint32_t x1, std::uint32_t x2, std::uint32_t p) {
    return x1 + ((x2 - x1) >> 12) * p;
}

} // namespace

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> in) {
    std::vector<std::uint8_t> out;
    out.reserve(in.size() / 2 + 8);
    Model model;
    std::uint32_t x1 = 0, x2 = 0xffffffff;
    for (std::uint8_t byte : in)
        for (int i = 7; i >= 0; --i) {
            const int bit = (byte >> i) & 1;
            const std::uint32_t mid = split(x1, x2, model.p());
            bit ? x2 = mid : x1 = mid + 1;
            model.update(bit);
            while (((x1 ^ x2) & 0xff000000) == 0) {
                out.push_back(std::uint8_t(x2 >> 24));
                x1 <<= 8;
                x2 = (x2 << 8) | 255;
            }
        }
    // All four bytes of x1: the reader then never needs a byte past the end, so one it lacks
    // means the stream was cut.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(x1 >> shift));
    return out;
}

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> in, std::size_t size) {
    std::size_t at = 0;
    bool cut = false;
    auto next = [&]() -> std::uint32_t {
        if (at < in.size()) return in[at++];
        cut = true;
        return 0;
    };
    std::uint32_t x = 0;
    for (int i = 0; i < 4; ++i) x = (x << 8) | next();
    if (cut) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(size);
    Model model;
    std::uint32_t x1 = 0, x2 = 0xffffffff;
    while (out.size() < size) {
        unsigned byte = 0;
        for (int i = 0; i < 8; ++i) {
            const std::uint32_t mid = split(x1, x2, model.p());
            const int bit = x <= mid;
            bit ? x2 = mid : x1 = mid + 1;
            model.update(bit);
            byte = byte * 2 + unsigned(bit);
            while (((x1 ^ x2) & 0xff000000) == 0) {
                x1 <<= 8;
                x2 = (x2 << 8) | 255;
                x = (x << 8) | next();
            }
        }
        if (cut) return std::nullopt;
        out.push_back(std::uint8_t(byte));
    }
    return out;
}

} // namespace engine::replaycoder
