#pragma once
// A rocket tube of the weapons pack: it holds one loaded rocket (a copy of its rocket
// template riding in the tube), launches it along the tube's axis and loads the next one
// when told to. Its loading-sound object is made at its start and its launch sound is
// played, both only while "sound" is 1 (absent counts as 1).
#include <string>

#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "packs/weapons/RocketTube.h"

namespace packs {

class PackRocket;

class PackRocketTube : public RocketTube {
public:
    engine::TemplateRef Rocket;
    engine::SoundRef LaunchSound;
    engine::SoundRef LoadSound;
    bool LoadOnStart = true;

    bool isLoaded() const { return loaded_.exists(); }
    PackRocket* loadedRocket() const;
    // The loading-sound object, made at the start when sound is on.
    engine::SceneObject* loadingSound() const { return loadingSound_.get(); }

    // Loads a rocket if the tube is empty.
    void Reload();
    // Sends the loaded rocket off along the tube's axis; null when the tube is empty.
    PackRocket* launch(float speed, engine::TransformRef homingTarget, engine::ObjectRef owner,
                       const std::string& tag);
    void detonateLoadedRocket() override;

    void onStart() override;

private:
    engine::ObjectRef loaded_;
    engine::ObjectRef loadingSound_;
};

} // namespace packs
