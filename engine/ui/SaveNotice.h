#pragma once
// The line at the top of every screen that tells the player their progress could not be saved
// (or read): shown over the game for a few seconds, taking no taps.
#include <string>

#include "engine/core/Handle.h"

namespace engine {

class World;

class SaveNotice {
public:
    static constexpr double kSeconds = 4;

    void show(World& world, const std::string& line);
    // Once a frame: the line goes when its time is up.
    void update(World& world, double realDt);

private:
    ObjectRef notice_;
    double left_ = 0;
};

} // namespace engine
