#pragma once
// Little-endian numbers, varints and strings in the byte streams of replays. A reader throws
// std::runtime_error on anything short or out of range, with what was wrong.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::replaybytes {

// The bits of one as the other (std::bit_cast, which the browser build's library lacks).
template <class To, class From> To bitsAs(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

inline std::uint64_t zigzag(std::int64_t v) {
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}
inline std::int64_t unzigzag(std::uint64_t v) {
    return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
}

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(&out) {}
    void to(std::vector<std::uint8_t>& out) { out_ = &out; }
    void byte(std::uint8_t b) { out_->push_back(b); }
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            byte(std::uint8_t(v | 0x80));
            v >>= 7;
        }
        byte(std::uint8_t(v));
    }
    void real32(float f) { fixed(bitsAs<std::uint32_t>(f), 4); }
    void real64(double d) { fixed(bitsAs<std::uint64_t>(d), 8); }
    void fixed(std::uint64_t u, int bytes) {
        for (int i = 0; i < bytes; ++i) byte(std::uint8_t(u >> (8 * i)));
    }
    void text(std::string_view s) {
        varint(s.size());
        out_->insert(out_->end(), s.begin(), s.end());
    }

private:
    std::vector<std::uint8_t>* out_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    bool more() const { return at_ < b_.size(); }
    std::size_t at() const { return at_; }
    std::uint8_t byte() {
        if (at_ >= b_.size()) throw std::runtime_error("it ends too soon");
        return b_[at_++];
    }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t c = byte();
            v |= std::uint64_t(c & 0x7f) << shift;
            if (!(c & 0x80)) return v;
        }
        throw std::runtime_error("a number is too long");
    }
    std::uint64_t fixed(int bytes) {
        std::uint64_t u = 0;
        for (int i = 0; i < bytes; ++i) u |= std::uint64_t(byte()) << (8 * i);
        return u;
    }
    float real32() {
        const float f = bitsAs<float>(std::uint32_t(fixed(4)));
        if (!std::isfinite(f)) throw std::runtime_error("a number is not finite");
        return f;
    }
    double real64() {
        const double d = bitsAs<double>(fixed(8));
        if (!std::isfinite(d)) throw std::runtime_error("a number is not finite");
        return d;
    }
    std::string text(std::size_t most) {
        const std::uint64_t n = varint();
        if (n > most || n > b_.size() - at_) throw std::runtime_error("a name is too long");
        std::string s(reinterpret_cast<const char*>(b_.data() + at_), std::size_t(n));
        at_ += std::size_t(n);
        return s;
    }
    std::span<const std::uint8_t> rest() const { return b_.subspan(at_); }
    void skip(std::size_t n) {
        if (n > b_.size() - at_) throw std::runtime_error("it ends too soon");
        at_ += n;
    }

private:
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
};

} // namespace engine::replaybytes
