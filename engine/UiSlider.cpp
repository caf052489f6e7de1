/*
 * Keeps a slider's value within its limits and tells listeners when it changes.
 */
#include "engine/UiSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentType.h"

namespace engine {

void UiSlider::setValue(float v) {
    // The limits may be given in either order; std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    // Stored before notifying, so a listener reads the new value, and one that sets the same value
    // again stops at the check above.
    value_ = v;
    onValueChanged.invoke(OpArg{double(v)});
}

// The slider befriends this struct so that the registration below can reach the private value.
struct UiSliderFields {
    static constexpr auto value = &UiSlider::value_;
};

ENGINE_COMPONENT(UiSlider) {
    t.field("minValue", &UiSlider::minValue);
    t.field("maxValue", &UiSlider::maxValue);
    t.field("wholeNumbers", &UiSlider::wholeNumbers);
    t.field("value", UiSliderFields::value);
    t.field("onValueChanged", &UiSlider::onValueChanged);
    t.op("setValue", &UiSlider::setValue);
}

} // namespace engine
