#pragma once
// A slider of the retained UI: a value kept within [minValue, maxValue].
#include "engine/Component.h"
#include "engine/DataTypes.h"

namespace engine {

class UiSlider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UiEvent onValueChanged; // called with the new value

    float value() const { return value_; }
    // Clamps to the range (and rounds when wholeNumbers); notifies only on a change.
    void setValue(float v);
    // Data sets the value through here too, so a scene cannot store one out of range.
    void onCreate() override { setValue(value_); }

private:
    friend struct UiSliderFields;
    float value_ = 0;
};

} // namespace engine
