#pragma once
// Between the game and the host about shared battles. The host records every mission from its
// start and makes links of the recording; the game decides when a link is wanted (SHARE,
// "Challenge a friend") and shows what this run is (a replay being watched, a challenge with
// a score to beat, the day's mission). Nothing here knows how a link is made or sent.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace engine {

// A mission's result as the end screens show it and as a challenge link carries it.
struct ScoreCard {
    std::string mission; // the mission's scene name
    bool won = false;
    int shots = 0;
    double seconds = 0;    // game time from the mission's start to its end
    int armourPercent = 0; // the player's armour kept, 0..100
    int stars = 0;         // 0..3
    bool operator==(const ScoreCard&) const = default;
};

enum class ShareKind : std::uint8_t {
    Replay,    // the mission as it was played
    Challenge, // the same, with the score to beat; the friend plays it instead of watching
};

struct ShareRequest {
    ShareKind kind = ShareKind::Replay;
    ScoreCard score;
};

// How this run came to be, set by the host before the first frame.
enum class SessionKind : std::uint8_t {
    Play,      // the game as usual
    Replay,    // a shared replay is watched: the saved game is held in memory, never written
    Challenge, // a friend's mission is played against their score, on their start, in memory
};

struct Session {
    SessionKind kind = SessionKind::Play;
    std::string mission;             // Replay, Challenge: the mission's scene
    std::optional<ScoreCard> toBeat; // Challenge (and a replay made as one): the sender's result
};

class Sharing {
public:
    // --- the game's side ---
    const Session& session() const { return session_; }
    // The local date, "YYYY-MM-DD", the day's mission is chosen by ("" when the host did not say).
    const std::string& today() const { return today_; }

    // Asks for a link of the mission being played or just ended; the host makes and hands it
    // over after this frame, and outcome() then says what became of it.
    void share(ShareRequest r) {
        request_ = std::move(r);
        outcome_.clear();
    }
    // "" while nothing was asked or the answer is pending; else a line for the player
    // ("Link copied", "Shared", or why it could not be made).
    const std::string& outcome() const { return outcome_; }

    // While a replay is watched: how many frames play per shown frame (1 = as recorded).
    void setReplaySpeed(int framesPerFrame) { replaySpeed_ = framesPerFrame < 1 ? 1 : framesPerFrame; }
    int replaySpeed() const { return replaySpeed_; }
    // From a replay: play its mission as a challenge against the replay's result.
    void tryMission() { tryMission_ = true; }

    // --- the host's side ---
    void setSession(Session s) { session_ = std::move(s); }
    void setToday(std::string date) { today_ = std::move(date); }
    std::optional<ShareRequest> takeRequest() { return std::exchange(request_, std::nullopt); }
    void setOutcome(std::string line) { outcome_ = std::move(line); }
    bool takeTryMission() { return std::exchange(tryMission_, false); }

private:
    Session session_;
    std::string today_;
    std::optional<ShareRequest> request_;
    std::string outcome_;
    int replaySpeed_ = 1;
    bool tryMission_ = false;
};

} // namespace engine
