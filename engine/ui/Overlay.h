#pragma once
// Something the engine itself draws over the game and feeds with input, also while the game
// is suspended (a full-screen advert, a developer panel). Not a component: it does not live
// in a scene.
namespace engine {

class Engine;
class Gui;

class Overlay {
public:
    virtual ~Overlay() = default;
    // Every frame, with real (unscaled) time; the frame's input is engine.input().
    virtual void update(Engine& engine, double realDt) = 0;
    // In the repaint pass, after the components' GUI.
    virtual void draw(Gui& gui) = 0;
};

} // namespace engine
