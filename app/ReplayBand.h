#pragma once
// The band over a shared replay while it plays: "Watching a replay", pause, a speed-up (1x, 2x,
// 4x) and, at the end, "Try this mission". The host hands it the viewer's own input, which
// never reaches the battle while the recording plays (after it, the game's end dialog takes
// what does not fall on the band). With a line and no replay it shows why a link was refused, over
// the menu, until it is tapped or some seconds pass.
//
// Its buttons are at least kButtonMillimetres on the screen, inside the safe area, and keep
// out of the top centre, where full-screen adverts put their controls.
#include <string>

#include "engine/ui/Gui.h"
#include "engine/ui/Overlay.h"

namespace engine {
class Engine;
struct FrameInput;
} // namespace engine

namespace app {

class ReplayBand final : public engine::Overlay {
public:
    static constexpr const char* kWatching = "Watching a replay";
    static constexpr const char* kTry = "Try this mission";
    static constexpr float kButtonMillimetres = 9;
    static constexpr double kNoticeSeconds = 8;

    // `notice` "": the band of a replay; else the line of a refused link.
    ReplayBand(engine::Engine& engine, std::string notice);

    // The viewer's input of the frame about to be shown: taps on the buttons, Escape or P to pause.
    void viewerInput(engine::Engine& engine, const engine::FrameInput& in);
    bool paused() const { return paused_; }
    // The recording has played to its end: "Try this mission" shows.
    void setEnded(bool ended) { ended_ = ended; }
    bool ended() const { return ended_; }
    // A point on the band or on one of its buttons.
    bool covers(engine::Vec2 p) const {
        return layout_.band.contains(p) || (ended_ && layout_.tryMission.contains(p));
    }
    const std::string& notice() const { return notice_; }

    struct Layout {
        engine::Rect band, label, pause, speed, tryMission;
        float textPx = 0;
    };
    // Where everything is on `engine`'s screen now.
    static Layout layout(const engine::Engine& engine);

    void update(engine::Engine& engine, double realDt) override;
    void draw(engine::Gui& gui) override;

private:
    std::string notice_;
    double noticeLeft_ = kNoticeSeconds;
    Layout layout_;
    bool paused_ = false, ended_ = false;
    int speed_ = 1;
};

} // namespace app
