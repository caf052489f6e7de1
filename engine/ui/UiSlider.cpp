#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentType.h"
#include "engine/ui/UiRect.h"

namespace engine {

void UiSlider::setValue(float v) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    syncVisuals();
    onValueChanged.invoke(OpArg{double(v)});
}

float UiSlider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return clamp01((value_ - minValue) / (maxValue - minValue));
}

void UiSlider::setNormalizedValue(float t) {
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
    ENGINE_FIELD(minValue);
    ENGINE_FIELD(maxValue);
    ENGINE_FIELD(wholeNumbers);
    ENGINE_FIELD(value_);
    ENGINE_FIELD(onValueChanged);
    ENGINE_FIELD(interactable);
    ENGINE_FIELD(fillRect);
    ENGINE_FIELD(handleRect);
    t.op("setValue", &UiSlider::setValue);
}

} // namespace engine
