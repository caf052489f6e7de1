#pragma once
// One mission as the executable runs it headless: Bullet physics, Recast navigation (its mesh
// cache in a folder of its own), the simulated advert services, preferences in memory, the
// chosen gun, and frames of a fixed length.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/GameComponents.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/recast/RecastNavigation.h"
#include "engine/scene/SceneManager.h"
#include "packs/ads/AdServices.h"

namespace gunner {

// The navigation meshes of this process's missions: built by the first load of each, read by
// later ones, and removed when the process ends.
inline const std::filesystem::path& navCache() {
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("salvo-gunner-nav-" + std::to_string(::getpid()));
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

class MissionRig {
public:
    MissionRig(const std::string& assetsDir, int gun, double dt = 1.0 / 60)
        : dt_(dt), e_(engine::EngineConfig{
                       .seed = 1, .assetsDir = assetsDir, .components = {app::registerGameComponents}}) {
        engine::log::setStderr(false);
        packs::AdServices::of(e_).installSimulated();
        e_.prefs().setInt("gunnumber", gun);
        e_.setPhysics(engine::makeBulletPhysics());
        e_.setNavigation(engine::makeRecastNavigation({.cacheDir = navCache().string()}));
    }
    ~MissionRig() { engine::log::setStderr(true); }

    // An empty string, or why the mission did not load.
    std::string load(int mission) {
        if (std::string err = e_.scenes().loadBuildList(); !err.empty()) return err;
        return e_.scenes().loadNow("rocketsScene" + std::to_string(mission));
    }
    void frame(engine::FrameInput in = {}) { e_.frame(dt_, std::move(in)); }
    engine::Engine& engine() { return e_; }
    double dt() const { return dt_; }

private:
    double dt_;
    engine::Engine e_;
};

} // namespace gunner
