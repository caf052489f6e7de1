#pragma once
// Replay links: a mission's recording, its start and its result as text that fits in the
// fragment of the page's address (ADDRESS#r=PAYLOAD for a replay, #c= for a challenge), so
// no server holds it and nothing leaves the device unless the player sends it.
//
// PAYLOAD is base64url (no padding) of: the format version (one byte), the size of the
// unpacked content, its CRC-32, then the content packed by engine/input/ReplayCoder.h. The
// content: the build it was made with, the start, the score card and the frames. A build
// replays only its own links: another one would compute another battle from them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Sharing.h"
#include "engine/input/MissionRecording.h"

namespace engine {

struct Replay {
    ShareKind kind = ShareKind::Replay;
    std::string build; // the build id of the game that recorded it
    ReplayStart start;
    ScoreCard score; // the result it ended in (a challenge: the score to beat)
    std::vector<std::uint8_t> frames;
    bool operator==(const Replay&) const = default;
};

inline constexpr std::uint8_t kReplayFormat = 1;
// A link longer than this is refused unread, and so is one that unpacks to more than
// kMaxReplayBytes: a short link cannot make the reader build a large replay.
inline constexpr std::size_t kMaxLinkChars = 256 * 1024;
inline constexpr std::size_t kMaxReplayBytes = MissionRecording::kReservedBytes + (std::size_t(1) << 20);

// What a link is refused for, one line each, as the player reads it.
namespace linkerror {
inline constexpr const char* kNotALink = "This is not a replay link";
inline constexpr const char* kDamaged = "This replay link is damaged";
inline constexpr const char* kTruncated = "This replay link is incomplete: part of it was cut off";
inline constexpr const char* kTooLong = "This replay link is too long";
inline constexpr const char* kNewer = "This replay link was made with a newer version of the game";
// "made with build X: this build cannot replay it exactly"
std::string anotherBuild(std::string_view build);
// A mission this build does not have.
std::string noMission(std::string_view scene);
} // namespace linkerror

// The payload alone, and the whole link (`address` without a fragment of its own).
std::string encodeReplay(const Replay& r);
std::string makeReplayLink(const Replay& r, std::string_view address);

struct LinkReading {
    std::optional<Replay> replay;
    std::string error; // "" with a replay
};
// Reads a whole link, or its fragment ("#r=..."), or "r=..." / "c=...". A link made by
// another build is refused unless `thisBuild` is empty (a tool that only looks inside).
LinkReading readReplayLink(std::string_view link, std::string_view thisBuild);

// base64url without padding; nullopt for text that is not that.
std::string toBase64Url(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> fromBase64Url(std::string_view text);

} // namespace engine
