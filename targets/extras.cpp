#include "targets/extras.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "targets/Scenery.h"

namespace game {

void extras::onStart() {
    callLater("firstexplode", 10);
    callLater("secondexplode", 20);
    callLater("thirdexplode", 30);
    callLater("forthexplode", 15);
    // Each sound comes two seconds after its aircraft's first step is due: 12 against 10, and 25
    // against 23.
    callLater("flyplan1sound", 12);
    callLater("flyplan2sound", 25);
}

void extras::onFrame() {
    // A step filed at 3 s runs at 13 s, so about ten seconds' worth of steps is waiting at a time.
    callLater("flyplan1", 10);
    callLater("flyplan2", 23);
}

void extras::firstexplode() {
    scenery::ignite(fire1, explosion1);
}
void extras::secondexplode() {
    scenery::ignite(fire2, explosion2);
}
void extras::thirdexplode() {
    scenery::ignite(fire3, explosion3);
}
void extras::forthexplode() {
    scenery::ignite(fire4, explosion4);
}
void extras::flyplan1() {
    scenery::flyStep(plan1, 1);
}
void extras::flyplan2() {
    scenery::flyStep(plan2, 1);
}
void extras::flyplan1sound() {
    scenery::playOnce(aud1, helisound);
}
void extras::flyplan2sound() {
    scenery::playOnce(aud1, helisound);
}

ENGINE_COMPONENT(extras) {
    t.about("a mission's timed scenery: four fires with explosions at set times, two aircraft flying across "
            "and their engine sound");
    ENGINE_FIELD(fire1).about("the fire shown after 10 seconds");
    ENGINE_FIELD(fire2).about("the fire shown after 20 seconds");
    ENGINE_FIELD(fire3).about("the fire shown after 30 seconds");
    ENGINE_FIELD(fire4).about("the fire shown after 15 seconds");
    ENGINE_FIELD(explosion1).about("the explosion shown with fire1");
    ENGINE_FIELD(explosion2).about("the explosion shown with fire2");
    ENGINE_FIELD(explosion3).about("the explosion shown with fire3");
    ENGINE_FIELD(explosion4).about("the explosion shown with fire4");
    ENGINE_FIELD(plan1).about("the aircraft that starts flying after 10 seconds");
    ENGINE_FIELD(plan2).about("the aircraft that starts flying after 23 seconds");
    ENGINE_FIELD(aud1).about("the audio source that plays the engine sound");
    ENGINE_FIELD(helisound).about("the aircraft's engine sound");
    t.op("firstexplode", &extras::firstexplode);
    t.op("secondexplode", &extras::secondexplode);
    t.op("thirdexplode", &extras::thirdexplode);
    t.op("forthexplode", &extras::forthexplode);
    t.op("flyplan1", &extras::flyplan1);
    t.op("flyplan2", &extras::flyplan2);
    t.op("flyplan1sound", &extras::flyplan1sound);
    t.op("flyplan2sound", &extras::flyplan2sound);
}

} // namespace game
