#pragma once
// Draws a frame: the scene from its cameras, the retained UI, then the GUI and overlays.
// Headless runs have none.
namespace engine {

class Engine;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(Engine& engine) = 0;
};

} // namespace engine
