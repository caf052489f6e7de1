#pragma once
// What a strike did, shown where it struck: the damage, the cash it paid and a destroyed
// target's end, as short-lived texts that float up from the point in the world. The texts are
// labels of the HUD canvas, placed each frame over the point as the camera in use sees it
// (the action camera while it runs, else the main camera). It changes no rule of the game.
#include <string>
#include <vector>

#include "common/RocketLaunch.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
class UiImage;
class UiText;
} // namespace engine

namespace game {

class HitFeedback : public engine::Component, public ShotWatcher {
public:
    // Elements anchored at the canvas's bottom-left corner, each with a label (on itself or a
    // child) and perhaps a backing image, reused oldest first.
    std::vector<engine::ObjectRef> Floaters;
    engine::ObjectRef ActionCam;
    float Life = 1.6f;         // seconds a text shows (real time: slow motion does not stretch it)
    float Rise = 60;           // canvas units a text climbs over its life
    float Height = 4;          // metres above the strike where the top line starts
    float BackingAlpha = 0.6f; // of a floater's backing image at full strength
    float TopMargin = 110;     // canvas units kept clear at the top of the canvas

    void onCreate() override;
    void onLateFrame() override;

    void volleyLaunched(engine::SceneObject&, float, const engine::Transform&) override {}
    void rocketLaunched(engine::SceneObject&) override {}
    void rocketStruck(const engine::SceneObject& rocket, const Strike& strike) override;

    // The texts a strike shows, top first: "DESTROYED", "HIT -50", "+100"; none for a miss.
    static std::vector<std::string> linesFor(const Strike& strike);
    static void linesFor(const Strike& strike, std::vector<std::string>& out);
    // Texts showing now.
    int showing() const;

private:
    struct Floater {
        engine::Vec3 point;
        float below = 0; // canvas units under the top line
        float age = 0;
        bool live = false;
    };
    engine::UiText* textOf(std::size_t i) const;
    // Shows a line; returns its height in canvas units.
    float show(engine::Vec3 point, float below, const std::string& text, engine::Vec3 color, float size);
    engine::Camera* viewingCamera() const;

    std::vector<Floater> live_;
    std::vector<std::string> lines_; // reused: a strike in play takes nothing from the heap
    std::size_t next_ = 0;
};

} // namespace game
