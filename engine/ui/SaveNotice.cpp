#include "engine/ui/SaveNotice.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace engine {

void SaveNotice::update(World& w, double realDt) {
    if (notice_.exists() && (left_ -= realDt) <= 0) {
        w.destroy(*notice_);
        notice_.reset();
    }
}

void SaveNotice::show(World& w, const std::string& line) {
    if (notice_.exists()) w.destroy(*notice_);
    SceneObject& root = w.createObject("SaveNotice");
    root.keepAcrossLoads();
    root.addComponent<UiCanvas>().sortOrder = 1000; // over every screen of the game
    SceneObject& band = w.createObject("Band", &root.transform());
    UiRect& r = band.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = {0.5f, 1};
    r.pivot = {0.5f, 1};
    r.position = {0, -12};
    r.size = {420, 36};
    UiImage& back = band.addComponent<UiImage>();
    back.color = {0.1f, 0.1f, 0.1f};
    back.alpha = 0.75f;
    back.raycastTarget = false; // the game under it still takes its taps
    SceneObject& label = w.createObject("Text", &band.transform());
    UiRect& lr = label.addComponent<UiRect>();
    lr.anchorMin = {0, 0};
    lr.anchorMax = {1, 1};
    lr.size = {0, 0};
    UiText& text = label.addComponent<UiText>();
    text.text = line;
    text.fontSize = 20;
    text.color = {1, 0.85f, 0.4f};
    notice_ = &root;
    left_ = kSeconds;
}

} // namespace engine
