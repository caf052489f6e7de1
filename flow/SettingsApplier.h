#pragma once
// Puts the player's settings into the engine: the graphics preset and the frame cap into
// engine().graphics(), the two volume levels into the audio. Every scene carries one, so the
// settings hold from the first frame of a run whichever scene it starts in; the settings
// panel applies through it after each change.
//
// The "sound" and "music" switches are not touched here: they keep silencing on their own,
// whatever the levels say.
#include <cstdint>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/GraphicsSettings.h"

namespace engine {
class Engine;
}

namespace game {

enum class GraphicsPreset : std::int32_t { Low = 0, Medium = 1, High = 2 };

class SettingsApplier : public engine::Component {
public:
    void onCreate() override;
    // Reads the store and applies everything now.
    void apply();

    // The same, for any engine; a stored value out of range counts as its default.
    static void applyTo(engine::Engine& engine);
    static engine::GraphicsSettings graphicsFor(GraphicsPreset preset, int frameCap);
    // The stored preset and frame cap, made valid.
    static GraphicsPreset storedPreset(const engine::Preferences& store);
    static int storedFrameCap(const engine::Preferences& store);
    // A stored level as 0 to 1.
    static float storedLevel(std::int32_t stored);
    static std::string_view presetName(GraphicsPreset preset);
};

} // namespace game
