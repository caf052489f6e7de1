#pragma once
// A house advert over the whole screen: an interstitial with a close control, or a video
// with a countdown and a skip control. While it is open the game is suspended, as a phone
// suspends an app behind an advert; it resumes with no time jump when the advert ends.
#include "engine/core/Engine.h"
#include "engine/ui/Gui.h"

namespace packs {

class FullScreenAd {
public:
    enum class Style { Interstitial, Video };
    enum class Outcome { None, Closed, Skipped, Finished };
    static constexpr double kTapGuardSeconds = 0.3;

    // `seconds`: how long a video runs, or after how long an interstitial closes by itself
    // (0: only its control closes it). False, and nothing opens, while the engine is
    // already suspended (another advert is up).
    bool open(engine::Engine& engine, Style style, float seconds);
    bool isOpen() const { return open_; }
    Style style() const { return style_; }
    float elapsed() const { return elapsed_; }

    // One frame of real time and its touches; returns how the advert ended, if it did, and
    // the game is then running again. An advert that ends by itself waits for the screen to
    // be let go, and for kTapGuardSeconds after an advert ends new touches still go to no one.
    Outcome update(engine::Engine& engine, double realDt);
    void draw(engine::Gui& gui) const;
    // Takes the advert down at once (its service is going away).
    void close(engine::Engine& engine);

private:
    Outcome end(engine::Engine& engine, Outcome how);

    Style style_ = Style::Interstitial;
    engine::SafeArea safe_;
    float seconds_ = 0;
    float elapsed_ = 0;
    bool open_ = false;
    bool fresh_ = false;
};

} // namespace packs
