#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentType.h"
#include "engine/ui/UiRect.h"

namespace engine {

void UiSlider::setValue(float v) {
    // Ordered here because minValue may be the larger end, for a slider that runs downwards.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // The value is stored before the event fires, so a handler that sets the same value again
    // stops here instead of recursing.
    if (v == value_) return;
    value_ = v;
    syncVisuals();
    onValueChanged.invoke(OpArg{double(v)});
}

float UiSlider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also holds for a reversed range: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return clamp01((value_ - minValue) / (maxValue - minValue));
}

void UiSlider::setNormalizedValue(float t) {
    // A non-finite fraction leaves the value alone, whereas setValue would fall back to the low
    // end.
    if (!std::isfinite(t)) return;
    setValue(lerp(minValue, maxValue, clamp01(t)));
}

void UiSlider::beginDrag(int finger, float t) {
    if (!interactable || !activeAndEnabled()) return;
    dragging_ = true;
    finger_ = finger;
    setNormalizedValue(t);
}

void UiSlider::dragTo(float t) {
    if (dragging_ && interactable && activeAndEnabled()) setNormalizedValue(t);
}

void UiSlider::syncVisuals() const {
    const float t = normalizedValue();
    if (SceneObject* f = fillRect.get())
        if (auto* r = f->getComponent<UiRect>()) r->anchorMax.x = t;
    if (SceneObject* h = handleRect.get())
        if (auto* r = h->getComponent<UiRect>()) r->anchorMin.x = r->anchorMax.x = t;
}

ENGINE_COMPONENT(UiSlider) {
    t.about("a horizontal slider: a finger drags its value between minValue and maxValue");
    ENGINE_FIELD(minValue).about("value at the left end");
    ENGINE_FIELD(maxValue).about("value at the right end");
    ENGINE_FIELD(wholeNumbers).about("the value is rounded to whole numbers");
    ENGINE_FIELD(value_).about("where it starts, kept within the range");
    ENGINE_FIELD(onValueChanged).about("what runs, with the new value, when the value changes");
    ENGINE_FIELD(interactable).about("takes drags; off: ignores them");
    ENGINE_FIELD(fillRect).about("a UI element stretched from the left end to the value");
    ENGINE_FIELD(handleRect).about("a UI element placed at the value");
    t.op("setValue", &UiSlider::setValue);
}

} // namespace engine
