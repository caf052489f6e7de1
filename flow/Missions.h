#pragma once
// The mission select: which missions are unlocked, and loading a chosen one behind a
// loading panel with a percentage and a bar.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneLoad;
class UiButton;
class UiImage;
class UiText;
} // namespace engine

namespace game {

class Missions : public engine::Component {
public:
    std::shared_ptr<engine::SceneLoad> asyncvar;
    engine::Ref<engine::UiText> Loadingtext;
    engine::Ref<engine::UiImage> LoadingBar;
    engine::Ref<engine::UiButton> Mission2, Mission3, Mission4;
    engine::SpriteRef Mission2unLock, Mission3unLock, Mission4unLock;
    engine::SoundRef click;
    engine::ObjectRef loadings;

    void onStart() override;
    void onFrame() override;
    void onGui(engine::Gui& gui) override;

    void LoadLevel(const std::string& name);
    void back();
};

} // namespace game
