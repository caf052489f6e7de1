#include "engine/input/ReplayLink.h"

#include <array>

#include "engine/input/ReplayBytes.h"
#include "engine/input/ReplayCoder.h"
#include "engine/prefs/KeyRule.h"

namespace engine {
namespace {

using replaybytes::Reader;
using replaybytes::Writer;

constexpr std::size_t kMaxName = 256;
constexpr std::size_t kMaxPrefs = 4096;

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void writeArea(Writer& w, const SafeArea& a) {
    w.real32(a.left), w.real32(a.top), w.real32(a.right), w.real32(a.bottom);
}
SafeArea readArea(Reader& r) {
    SafeArea a;
    a.left = r.real32(), a.top = r.real32(), a.right = r.real32(), a.bottom = r.real32();
    return a;
}

std::vector<std::uint8_t> content(const Replay& r) {
    std::vector<std::uint8_t> out;
    out.reserve(r.frames.size() + 1024);
    Writer w(out);
    w.text(r.build);
    const ReplayStart& s = r.start;
    w.text(s.scene);
    for (std::uint64_t v : s.random) w.fixed(v, 8);
    const Clock::State& c = s.clock;
    for (double d : {c.gameTime, c.realTime, c.frameDelta, c.realDelta, c.accumulator}) w.real64(d);
    w.real32(c.scale), w.real32(c.fixedStep), w.real64(c.maxFrame), w.varint(c.frame);
    w.real32(s.screen.x), w.real32(s.screen.y);
    writeArea(w, s.safeArea), writeArea(w, s.reservedArea);
    w.real32(s.dpi);
    w.varint(s.prefs.size());
    for (const auto& [key, value] : s.prefs) w.text(key), w.varint(replaybytes::zigzag(value));
    const ScoreCard& k = r.score;
    w.text(k.mission), w.byte(k.won ? 1 : 0), w.varint(replaybytes::zigzag(k.shots)), w.real64(k.seconds);
    w.varint(replaybytes::zigzag(k.armourPercent)), w.varint(replaybytes::zigzag(k.stars));
    w.varint(r.frames.size());
    out.insert(out.end(), r.frames.begin(), r.frames.end());
    return out;
}

std::int32_t int32(Reader& r) {
    const std::int64_t v = replaybytes::unzigzag(r.varint());
    if (v < INT32_MIN || v > INT32_MAX) throw std::runtime_error("a number is out of range");
    return std::int32_t(v);
}

Replay parse(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    Replay out;
    out.build = r.text(kMaxName);
    ReplayStart& s = out.start;
    s.scene = r.text(kMaxName);
    for (auto& v : s.random) v = r.fixed(8);
    Clock::State& c = s.clock;
    c.gameTime = r.real64(), c.realTime = r.real64(), c.frameDelta = r.real64(), c.realDelta = r.real64();
    c.accumulator = r.real64();
    c.scale = r.real32(), c.fixedStep = r.real32(), c.maxFrame = r.real64(), c.frame = r.varint();
    if (c.scale < 0 || c.fixedStep <= 0 || c.maxFrame <= 0) throw std::runtime_error("the clock is not one");
    s.screen.x = r.real32(), s.screen.y = r.real32();
    if (!(s.screen.x >= 1 && s.screen.y >= 1 && s.screen.x <= kMaxScriptScreen &&
          s.screen.y <= kMaxScriptScreen))
        throw std::runtime_error("the screen is out of range");
    s.safeArea = readArea(r), s.reservedArea = readArea(r);
    s.dpi = r.real32();
    const std::uint64_t prefs = r.varint();
    if (prefs > kMaxPrefs) throw std::runtime_error("too many preferences");
    for (std::uint64_t i = 0; i < prefs; ++i) {
        std::string key = r.text(kMaxName);
        if (!prefKeyProblem(key).empty()) throw std::runtime_error("a preference key is not one");
        s.prefs.emplace_back(std::move(key), int32(r));
    }
    ScoreCard& k = out.score;
    k.mission = r.text(kMaxName);
    const std::uint8_t won = r.byte();
    if (won > 1) throw std::runtime_error("the result is neither won nor lost");
    k.won = won == 1;
    k.shots = int32(r), k.seconds = r.real64(), k.armourPercent = int32(r), k.stars = int32(r);
    const std::uint64_t n = r.varint();
    if (n != r.rest().size()) throw std::runtime_error("the frames are not all there");
    out.frames.assign(r.rest().begin(), r.rest().end());
    if (auto err = ReplayFrames::check(out.frames); !err.empty()) throw std::runtime_error(err);
    return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int sextet(char ch) {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '-') return 62;
    if (ch == '_') return 63;
    return -1;
}

} // namespace

namespace linkerror {
std::string anotherBuild(std::string_view build) {
    return "This replay was made with build " + std::string(build) + ": this build cannot replay it exactly";
}
std::string noMission(std::string_view scene) {
    return "This replay is of a mission this build does not have (" + std::string(scene) + ")";
}
} // namespace linkerror

std::string toBase64Url(const std::vector<std::uint8_t>& b) {
    std::string out;
    out.reserve((b.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 2 < b.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(b[i]) << 16) | (std::uint32_t(b[i + 1]) << 8) | b[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    if (b.size() - i == 1) {
        const std::uint32_t v = std::uint32_t(b[i]) << 16;
        out += kAlphabet[(v >> 18) & 63], out += kAlphabet[(v >> 12) & 63];
    } else if (b.size() - i == 2) {
        const std::uint32_t v = (std::uint32_t(b[i]) << 16) | (std::uint32_t(b[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63], out += kAlphabet[(v >> 12) & 63], out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> fromBase64Url(std::string_view t) {
    if (t.size() % 4 == 1) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(t.size() * 3 / 4);
    std::uint32_t v = 0;
    int bits = 0;
    for (char ch : t) {
        const int x = sextet(ch);
        if (x < 0) return std::nullopt;
        v = (v << 6) | std::uint32_t(x);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(v >> bits));
        }
    }
    return out;
}

std::string encodeReplay(const Replay& r) {
    const std::vector<std::uint8_t> raw = content(r);
    std::vector<std::uint8_t> out;
    Writer w(out);
    w.byte(kReplayFormat);
    w.varint(raw.size());
    const std::vector<std::uint8_t> packed = replaycoder::compress(raw);
    w.varint(packed.size());
    w.fixed(crc32(raw), 4);
    out.insert(out.end(), packed.begin(), packed.end());
    return toBase64Url(out);
}

std::string makeReplayLink(const Replay& r, std::string_view address) {
    return std::string(address.substr(0, address.find('#'))) +
           (r.kind == ShareKind::Challenge ? "#c=" : "#r=") + encodeReplay(r);
}

LinkReading readReplayLink(std::string_view link, std::string_view thisBuild) {
    auto refuse = [](std::string line) { return LinkReading{std::nullopt, std::move(line)}; };
    if (const auto hash = link.rfind('#'); hash != std::string_view::npos) link.remove_prefix(hash + 1);
    while (!link.empty() && (link.back() == '\n' || link.back() == '\r' || link.back() == ' '))
        link.remove_suffix(1);
    if (link.size() < 2 || link[1] != '=' || (link[0] != 'r' && link[0] != 'c'))
        return refuse(linkerror::kNotALink);
    const ShareKind kind = link[0] == 'c' ? ShareKind::Challenge : ShareKind::Replay;
    link.remove_prefix(2);
    if (link.size() > kMaxLinkChars) return refuse(linkerror::kTooLong);
    if (link.empty()) return refuse(linkerror::kTruncated);
    const auto bytes = fromBase64Url(link);
    if (!bytes) return refuse(link.size() % 4 == 1 ? linkerror::kTruncated : linkerror::kDamaged);
    std::optional<std::vector<std::uint8_t>> raw;
    try {
        Reader r(*bytes);
        const std::uint8_t format = r.byte();
        if (format > kReplayFormat) return refuse(linkerror::kNewer);
        if (format != kReplayFormat) return refuse(linkerror::kDamaged);
        const std::uint64_t size = r.varint(), packed = r.varint();
        if (size > kMaxReplayBytes || packed > kMaxLinkChars) return refuse(linkerror::kTooLong);
        const auto crc = std::uint32_t(r.fixed(4));
        // Fewer bytes than it says it packed: the end of the link is missing.
        if (r.rest().size() < packed) return refuse(linkerror::kTruncated);
        raw = replaycoder::decompress(r.rest().first(std::size_t(packed)), std::size_t(size));
        if (!raw || crc32(*raw) != crc) return refuse(linkerror::kDamaged);
    } catch (const std::runtime_error&) {
        return refuse(linkerror::kTruncated); // too short for its own header
    }
    Replay out;
    try {
        out = parse(*raw);
    } catch (const std::runtime_error&) {
        // Its checksum holds, yet it does not read: made wrong rather than cut or changed.
        return refuse(linkerror::kDamaged);
    }
    out.kind = kind;
    if (!thisBuild.empty() && out.build != thisBuild) return refuse(linkerror::anotherBuild(out.build));
    return {std::move(out), {}};
}

} // namespace engine
