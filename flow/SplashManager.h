#pragma once
// The boot scene's loader: starts loading the splash screen at once, shows the progress on
// a bar, survives the scene change and removes itself when the load is done.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class UiSlider;
class SceneLoad;
} // namespace engine

namespace game {

class SplashManager : public engine::Component {
public:
    engine::Ref<engine::UiSlider> loadingSlider;
    int levelIndex = 1;
    float offsetMin = 0;
    float offsetMax = 0.5f;
    std::shared_ptr<engine::SceneLoad> loading;

    void onStart() override;
    void onFrame() override;
    engine::Routine LoadNextLevel();
};

} // namespace game
