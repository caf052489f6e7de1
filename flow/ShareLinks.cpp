#include "flow/ShareLinks.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiText.h"
#include "flow/Clicks.h"
#include "flow/MissionStars.h"

namespace game {

void ShareLinks::onStart() {
    if (engine().sharing().session().kind != engine::SessionKind::Replay) return;
    for (auto* list : {&Buttons, &Lines})
        for (engine::ObjectRef& o : *list) setActive(o, false);
}

void ShareLinks::ask(engine::ShareKind kind) {
    playClick(*this, click);
    const MissionStars* score = Score.get();
    if (!score) return;
    engine().sharing().share({kind, score->card()});
    asking_ = true;
    show("");
}

void ShareLinks::onFrame() {
    if (asking_) {
        if (const std::string& outcome = engine().sharing().outcome(); !outcome.empty()) {
            asking_ = false;
            show(outcome);
            shownAt_ = clock().realTime();
        }
    } else if (shownAt_ >= 0 && clock().realTime() - shownAt_ >= LineSeconds) {
        shownAt_ = -1;
        show("");
    }
}

void ShareLinks::show(const std::string& line) {
    for (engine::ObjectRef& o : Lines)
        if (engine::SceneObject* s = o.get())
            if (auto* t = s->getComponent<engine::UiText>()) t->text = line;
}

ENGINE_COMPONENT(ShareLinks) {
    t.about("the SHARE and challenge buttons of a mission's dialogs, and the host's answer by them");
    ENGINE_FIELD(Score).about("keeps the score card a link carries");
    ENGINE_FIELD(Buttons).about("the SHARE and challenge buttons, hidden while a replay is watched");
    ENGINE_FIELD(Lines).about("where the host's answer shows, one line a dialog");
    ENGINE_FIELD(click).about("the buttons' click");
    ENGINE_FIELD(LineSeconds).atLeast(0).unit("s").about("real time the answer stays on its line");
    t.op("shareReplay", &ShareLinks::shareReplay);
    t.op("challenge", &ShareLinks::challenge);
}

} // namespace game
