#include "flow/SettingsApplier.h"

#include <algorithm>

#include "common/PrefKeys.h"
#include "engine/audio/Audio.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"

namespace game {

void SettingsApplier::onCreate() {
    apply();
}

void SettingsApplier::apply() {
    applyTo(engine());
}

void SettingsApplier::applyTo(engine::Engine& e) {
    // Replaces the whole graphics settings object, so a field that graphicsFor() leaves alone
    // returns to its default.
    e.graphics() = graphicsFor(storedPreset(e.prefs()), storedFrameCap(e.prefs()));
    e.audio().setSoundVolume(storedLevel(e.prefs().read(prefs::kSoundVolume)));
    e.audio().setMusicVolume(storedLevel(e.prefs().read(prefs::kMusicVolume)));
}

engine::GraphicsSettings SettingsApplier::graphicsFor(GraphicsPreset preset, int frameCap) {
    engine::GraphicsSettings g;
    switch (preset) {
    case GraphicsPreset::Low:
        g = {.shadows = false, .particles = 0.35f, .renderScale = 0.6f};
        break;
    case GraphicsPreset::Medium:
        g = {.shadows = true, .particles = 0.65f, .renderScale = 0.8f};
        break;
    case GraphicsPreset::High:
        g = {.shadows = true, .particles = 1, .renderScale = 1};
        break;
    }
    g.frameCap = frameCap == 30 ? 30 : 60;
    return g;
}

GraphicsPreset SettingsApplier::storedPreset(const engine::Preferences& store) {
    const std::int32_t v = store.read(prefs::kGraphics);
    // Checked before the cast, since graphicsFor() has no case for other numbers: a stored 7
    // becomes High.
    return v >= 0 && v <= 2 ? GraphicsPreset(v) : GraphicsPreset(prefs::kGraphics.defaultOnRead);
}

int SettingsApplier::storedFrameCap(const engine::Preferences& store) {
    return store.read(prefs::kFrameCap) == 30 ? 30 : 60;
}

float SettingsApplier::storedLevel(std::int32_t stored) {
    return float(std::clamp(stored, 0, 100)) / 100.0f;
}

std::string_view SettingsApplier::presetName(GraphicsPreset preset) {
    switch (preset) {
    case GraphicsPreset::Low:
        return "Low";
    case GraphicsPreset::Medium:
        return "Medium";
    case GraphicsPreset::High:
        return "High";
    }
    return "High";
}

ENGINE_COMPONENT(SettingsApplier) {
    t.about("puts the player's settings (graphics, frame cap, volumes) into the engine in every scene");
    t.op("apply", &SettingsApplier::apply);
}

} // namespace game
