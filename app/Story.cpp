#include "app/Story.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/PrefKeys.h"
#include "common/TargetBunker.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "flow/MissionCompleteController.h"

namespace app {
namespace {

std::string whole(float v) {
    return std::to_string(int(std::lround(v)));
}

} // namespace

void Story::say(double realTime, const std::string& line) const {
    char at[32];
    std::snprintf(at, sizeof at, "%7.2f s  ", realTime);
    engine::log::info("story: " + std::string(at) + line);
}

void Story::newScene(engine::Engine& e) {
    scene_ = e.scenes().currentName();
    rockets_.clear();
    targets_.clear();
    complete_ = lost_ = false;
    std::vector<game::TargetBunker*> bunkers;
    e.world().findComponents(bunkers);
    for (game::TargetBunker* b : bunkers)
        targets_.push_back(
            {&b->object(), e.world().pathOf(b->object()), b->BunkerHealth, b->object().tag() == "Player"});
    cash_ = e.prefs().read(game::prefs::kCash);
}

void Story::frame(engine::Engine& e, double t) {
    engine::World& w = e.world();
    if (e.scenes().currentName() != scene_) {
        newScene(e);
        say(t, "scene " + scene_ + ", cash " + std::to_string(cash_));
        for (const Target& x : targets_)
            if (x.player) say(t, "armour " + whole(x.health));
    }

    // A launch makes one rocket per launcher at once.
    std::erase_if(rockets_, [](const engine::ObjectRef& r) { return !r.exists(); });
    int launched = 0;
    for (engine::SceneObject* r : w.findAllWithTag("Rocket"))
        if (std::find(rockets_.begin(), rockets_.end(), engine::ObjectRef(r)) == rockets_.end()) {
            // Remembered while it exists, so the same rocket is not counted as a shot again next
            // frame.
            rockets_.push_back(r);
            ++launched;
        }
    if (launched) say(t, "shot: " + std::to_string(launched) + (launched == 1 ? " rocket" : " rockets"));

    for (Target& x : targets_) {
        auto* b = x.object.exists() ? x.object->getComponent<game::TargetBunker>() : nullptr;
        if (!b) {
            // An object that is still there without its bunker component is not reported as
            // destroyed. An empty path marks a loss already told.
            if (x.object.get() || x.path.empty()) continue;
            say(t, "destroyed " + x.path);
            x.path.clear();
            continue;
        }
        // Health also regenerates in small steps: only a drop is a hit.
        if (b->BunkerHealth < x.health - 1e-3f)
            say(t, (x.player ? "armour " : "hit " + x.path + ": health ") + whole(x.health) + " -> " +
                       whole(b->BunkerHealth));
        // Stored after a rise too, so a hit is measured from the latest health: 50 grown to 52 and
        // then cut to 40 is told as 52 -> 40.
        x.health = b->BunkerHealth;
        if (x.player && b->BunkerHealth <= 0 && !lost_) {
            lost_ = true;
            say(t, "the gun is destroyed: mission lost");
        }
    }
    const int cash = e.prefs().read(game::prefs::kCash);
    if (cash != cash_) say(t, "cash " + std::to_string(cash_) + " -> " + std::to_string(cash));
    cash_ = cash;
    if (auto* m = w.findComponent<game::MissionCompleteController>(); m && m->chk && !complete_) {
        complete_ = true;
        say(t, "mission complete");
    }
}

} // namespace app
