#pragma once
// The main menu's settings panel: the sound and music levels, the control scheme (its own
// ControlSchemeToggle button), the graphics preset, the frame cap and the aiming arc. Every change is stored
// at once and applied through SettingsApplier. Opening it hides the menu's main panel; the
// back button, or the escape key (which the main menu hands it first), closes it.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class UiSlider;
class UiText;
} // namespace engine

namespace game {

class SettingsPanel : public engine::Component {
public:
    engine::ObjectRef Panel;                                // the settings panel
    engine::ObjectRef MainPanel;                            // hidden while the panel shows
    engine::Ref<engine::UiSlider> SoundSlider, MusicSlider; // 0-100
    engine::Ref<engine::UiText> SoundValue, MusicValue;
    engine::Ref<engine::UiText> GraphicsLabel, FrameCapLabel, AimArcLabel, LeadAidLabel;
    engine::SoundRef click;

    void onStart() override;

    void open();
    void close();
    bool isOpen() const;
    void SoundVolume(float level);
    void MusicVolume(float level);
    // Low, Medium, High, then Low again.
    void cycleGraphics();
    // 60 and 30 frames a second in turn.
    void toggleFrameCap();
    // The missions' dotted flight arc, off and on in turn.
    void toggleAimArc();
    void cycleLeadAid();
    static const char* leadAidName(std::int32_t stored);
    // Shows the stored values.
    void refresh();

private:
    bool refreshing_ = false; // setting the sliders to the store is not a change of the player's
};

} // namespace game
