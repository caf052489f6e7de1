#include "flow/SplashManager.h"

#include <algorithm>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSlider.h"

namespace game {

void SplashManager::onStart() {
    object().keepAcrossLoads();
    startRoutine("LoadNextLevel");
}

engine::Routine SplashManager::LoadNextLevel() {
    loading = engine().scenes().loadAsync(levelIndex);
    co_await engine::waitSeconds(0.01);
}

void SplashManager::onFrame() {
    // Null until LoadNextLevel() has stored the load. Below, std::clamp needs offsetMin to be no
    // greater than offsetMax.
    if (!loading) return;
    // The bar shows the progress within its own bounds: with the defaults it never passes half way.
    if (engine::UiSlider* bar = loadingSlider.get())
        bar->setValue(std::clamp(loading->progress(), offsetMin, offsetMax));
    if (loading->isDone()) {
        engine().clock().setScale(1);
        // Kept last: this destroys the component's own object, so no member may be used
        // afterwards.
        world().destroyImmediate(object());
    }
}

ENGINE_COMPONENT(SplashManager) {
    t.about(
        "the boot scene's loader: loads the splash screen, shows the progress on a bar and goes when done");
    ENGINE_FIELD(loadingSlider).about("the loading bar");
    ENGINE_FIELD(levelIndex).about("build index of the scene to load");
    ENGINE_FIELD(offsetMin).about("lowest value the bar shows");
    ENGINE_FIELD(offsetMax).about("highest value the bar shows");
    t.routine("LoadNextLevel", &SplashManager::LoadNextLevel);
}

} // namespace game
