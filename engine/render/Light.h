#pragma once
// The scene's directional light, shining along its object's forward axis, and the lighting
// around it: ambient light, the sky's colours and distance fog. The renderer uses the first
// enabled one; with none the scene is lit by a default sun from above and behind the view.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class World;

class Light : public Component {
public:
    Vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1;
    bool shadows = true;
    float shadowDistance = 60; // shadows are drawn this far around the main camera's view
    float shadowStrength = 0.75f;
    Vec3 ambient{0.36f, 0.4f, 0.48f};
    Vec3 skyTop{0.22f, 0.42f, 0.78f};
    Vec3 skyHorizon{0.72f, 0.82f, 0.93f};
    Vec3 groundColor{0.42f, 0.4f, 0.36f}; // the sky below the horizon
    float fogDensity = 0.004f;            // exponential-squared; 0 for none, fog takes the horizon's colour

    Vec3 direction() const;
    static Light* main(const World& world);
};

} // namespace engine
