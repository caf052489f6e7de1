#pragma once
// One mission as the executable runs it headless (the game's engine with preferences in memory
// and its navigation meshes in a folder of its own), the chosen gun, frames of a fixed length.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameEngine.h"
#include "common/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"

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
        : dt_(dt), owned_(app::makeGameEngine({.config = {.seed = 1, .assetsDir = assetsDir},
                                               .navigationCache = navCache().string()})),
          e_(*owned_) {
        engine::log::setStderr(false);
        e_.prefs().write(game::prefs::kGunNumber, gun);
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
    std::unique_ptr<engine::Engine> owned_;
    engine::Engine& e_;
};

} // namespace gunner
