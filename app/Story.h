#pragma once
// What happens in a mission, told as it happens, for a run nobody watches (tools/play.sh with
// no display, a bug report): shots, hits and their target, cash, the gun's armour, the end
// of the mission. It only looks at the scene after each frame; the game does nothing for it.
#include <string>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {
class Engine;
}

namespace app {

class Story {
public:
    // Looks at the scene after a frame; `realTime` is the run's clock, for the lines.
    void frame(engine::Engine& e, double realTime);

private:
    struct Target {
        engine::ObjectRef object;
        std::string path;
        float health;
        bool player;
    };
    void say(double realTime, const std::string& line) const;
    void newScene(engine::Engine& e);

    std::string scene_;
    std::vector<engine::ObjectRef> rockets_;
    std::vector<Target> targets_;
    int cash_ = 0;
    bool complete_ = false, lost_ = false;
};

} // namespace app
