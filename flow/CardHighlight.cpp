#include "flow/CardHighlight.h"

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "flow/StoreController.h"

namespace game {

void CardHighlight::onLateFrame() {
    const StoreController* store = Store.get();
    if (!store) return;
    for (int i = 0; i < int(Frames.size()); ++i)
        if (engine::SceneObject* f = Frames[std::size_t(i)].get();
            f && f->activeSelf() != (store->ActiveGun == i + 1))
            f->setActive(store->ActiveGun == i + 1);
}

ENGINE_COMPONENT(CardHighlight) {
    t.about("the frame around the store's card of the gun shown");
    ENGINE_FIELD(Store).about("the gun store whose shown gun it follows");
    ENGINE_FIELD(Frames).about("the frames of guns 1 to 4, one on each card");
}

} // namespace game
