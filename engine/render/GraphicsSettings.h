#pragma once
// How much the device is asked to draw. Game code sets these (from the player's settings);
// the renderer and the window read them every frame, so a change applies at once.
namespace engine {

struct GraphicsSettings {
    bool shadows = true;
    float particles = 1;   // share of particles emitted, 0 to 1
    float renderScale = 1; // the 3D scene's resolution against the window's, 0.5 to 1
    int frameCap = 60;     // frames a second at most: 30 or 60
};

} // namespace engine
