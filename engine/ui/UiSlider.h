#pragma once
// A slider of the retained UI: a value kept within [minValue, maxValue]. Horizontal: a finger
// that goes down on it sets the value from its x and drags it until it lifts. The fill
// element's right anchor and the handle's anchors follow the value.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {

class UiSlider final : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UiEvent onValueChanged; // called with the new value
    bool interactable = true;
    ObjectRef fillRect;   // a UiRect stretched from the left end to the value
    ObjectRef handleRect; // a UiRect placed at the value

    float value() const { return value_; }
    // Clamps to the range (and rounds when wholeNumbers); notifies only on a change.
    void setValue(float v);
    // Data sets the value through here too, so a scene cannot store one out of range.
    void onCreate() override { setValue(value_); }
    void onDisable() override { dragging_ = false; }

    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    // Pointer side: `t` is the pointer's place along the slider, 0 at its left edge, 1 at its right.
    void beginDrag(int finger, float t);
    void dragTo(float t);
    void endDrag() { dragging_ = false; }
    bool dragging() const { return dragging_; }
    int draggedBy() const { return finger_; }
    // Moves the fill and handle to the value (the layout does it before drawing).
    void syncVisuals() const;

private:
    ENGINE_FIELDS_FRIEND(UiSlider);
    float value_ = 0;
    bool dragging_ = false;
    int finger_ = 0;
};

} // namespace engine
