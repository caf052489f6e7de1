#include "flow/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "flow/Clicks.h"
#include "flow/SettingsApplier.h"

namespace game {

namespace {

void show(const engine::Ref<engine::UiText>& t, const std::string& s) {
    if (engine::UiText* text = t.get()) text->text = s;
}

std::int32_t level(float v) {
    return std::isfinite(v) ? std::int32_t(std::lround(std::clamp(v, 0.0f, 100.0f))) : 0;
}

} // namespace

void SettingsPanel::onStart() {
    // Heard in code: a bound call in data names its argument, and a slider's is its value.
    auto hear = [this](engine::UiSlider* slider, void (SettingsPanel::*set)(float)) {
        if (!slider) return;
        // The member pointer is captured by value because the listener outlives this call of hear.
        slider->onValueChanged.addListener([this, set](const engine::OpArg& a) {
            // An argument of another type is ignored; the number arrives as a double and is
            // narrowed to float.
            if (const double* v = std::get_if<double>(&a)) (this->*set)(float(*v));
        });
    };
    hear(SoundSlider.get(), &SettingsPanel::SoundVolume);
    hear(MusicSlider.get(), &SettingsPanel::MusicVolume);
    refresh();
}

void SettingsPanel::open() {
    playClick(*this, click);
    // Runs before the panel is shown, so it appears with the stored values already in place.
    refresh();
    setActive(MainPanel, false);
    setActive(Panel, true);
}

void SettingsPanel::close() {
    playClick(*this, click);
    setActive(Panel, false);
    setActive(MainPanel, true);
}

// True only when the panel and its parents are active; an unset Panel counts as closed.
bool SettingsPanel::isOpen() const {
    const engine::SceneObject* p = Panel.get();
    return p && p->activeInHierarchy();
}

void SettingsPanel::SoundVolume(float v) {
    // Without this test, a slider moved by refresh() could write to the store and call refresh()
    // again from inside itself.
    if (refreshing_) return;
    prefs().write(prefs::kSoundVolume, level(v));
    SettingsApplier::applyTo(engine());
    // Puts the slider on the stored whole number as well as updating the text: dragged to 49.6, it
    // settles at 50.
    refresh();
}

void SettingsPanel::MusicVolume(float v) {
    if (refreshing_) return;
    prefs().write(prefs::kMusicVolume, level(v));
    SettingsApplier::applyTo(engine());
    refresh();
}

void SettingsPanel::cycleGraphics() {
    playClick(*this, click);
    // Low (0) gives 1 and High (2) gives 3 % 3 = 0. An invalid stored number counts as High first,
    // so the next preset is Low.
    const auto next = (std::int32_t(SettingsApplier::storedPreset(prefs())) + 1) % 3;
    prefs().write(prefs::kGraphics, next);
    SettingsApplier::applyTo(engine());
    refresh();
}

void SettingsPanel::toggleFrameCap() {
    playClick(*this, click);
    // Any stored cap other than 30 reads as 60, so the first toggle from such a value stores 30.
    prefs().write(prefs::kFrameCap, SettingsApplier::storedFrameCap(prefs()) == 60 ? 30 : 60);
    SettingsApplier::applyTo(engine());
    refresh();
}

void SettingsPanel::toggleAimArc() {
    playClick(*this, click);
    // Only 1 counts as on, so any other stored value switches to 1. SettingsApplier does not use
    // this key, hence no applyTo() here.
    prefs().write(prefs::kAimArc, prefs().read(prefs::kAimArc) == 1 ? 0 : 1);
    refresh();
}

void SettingsPanel::cycleLeadAid() {
    playClick(*this, click);
    // The missions' own choice, then on everywhere, then off everywhere.
    const std::int32_t now = prefs().read(prefs::kLeadAid);
    prefs().write(prefs::kLeadAid, now == 1 ? 0 : now == 0 ? -1 : 1);
    refresh();
}

const char* SettingsPanel::leadAidName(std::int32_t stored) {
    return stored == 1 ? "Lead aid: On" : stored == 0 ? "Lead aid: Off" : "Lead: Missions 1-2";
}

void SettingsPanel::refresh() {
    refreshing_ = true;
    const std::int32_t sound = std::clamp(prefs().read(prefs::kSoundVolume), 0, 100);
    const std::int32_t music = std::clamp(prefs().read(prefs::kMusicVolume), 0, 100);
    if (engine::UiSlider* s = SoundSlider.get()) s->setValue(float(sound));
    if (engine::UiSlider* s = MusicSlider.get()) s->setValue(float(music));
    refreshing_ = false;
    show(SoundValue, std::to_string(sound));
    show(MusicValue, std::to_string(music));
    show(GraphicsLabel,
         "Graphics: " + std::string(SettingsApplier::presetName(SettingsApplier::storedPreset(prefs()))));
    show(FrameCapLabel, "Frame rate: " + std::to_string(SettingsApplier::storedFrameCap(prefs())));
    show(AimArcLabel, prefs().read(prefs::kAimArc) == 1 ? "Aim arc: On" : "Aim arc: Off");
    show(LeadAidLabel, leadAidName(prefs().read(prefs::kLeadAid)));
}

ENGINE_COMPONENT(SettingsPanel) {
    t.about(
        "the main menu's settings: sound and music levels, controls, graphics, frame cap and aiming aids");
    ENGINE_FIELD(Panel).about("the settings panel");
    ENGINE_FIELD(MainPanel).about("the menu's main panel, hidden while the settings show");
    ENGINE_FIELD(SoundSlider).about("the sound level, 0 to 100");
    ENGINE_FIELD(MusicSlider).about("the music level, 0 to 100");
    ENGINE_FIELD(SoundValue).about("the sound level as text");
    ENGINE_FIELD(MusicValue).about("the music level as text");
    ENGINE_FIELD(GraphicsLabel).about("names the graphics preset");
    ENGINE_FIELD(FrameCapLabel).about("names the frame cap");
    ENGINE_FIELD(AimArcLabel).about("says whether the aiming arc is on");
    ENGINE_FIELD(LeadAidLabel).about("says whether the lead aid is on");
    ENGINE_FIELD(click).about("the button click");
    t.op("open", &SettingsPanel::open);
    t.op("close", &SettingsPanel::close);
    t.op("SoundVolume", &SettingsPanel::SoundVolume);
    t.op("MusicVolume", &SettingsPanel::MusicVolume);
    t.op("cycleGraphics", &SettingsPanel::cycleGraphics);
    t.op("toggleFrameCap", &SettingsPanel::toggleFrameCap);
    t.op("toggleAimArc", &SettingsPanel::toggleAimArc);
    t.op("cycleLeadAid", &SettingsPanel::cycleLeadAid);
    t.op("refresh", &SettingsPanel::refresh);
}

} // namespace game
