#include "targets/scene2extra.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "targets/Scenery.h"

namespace game {

void scene2extra::flyplan1() {
    scenery::flyStep(plan1, statics(engine()).speed);
}
void scene2extra::flyplan2() {
    scenery::flyStep(plan2, statics(engine()).speed);
}
void scene2extra::flyplan3() {
    scenery::flyStep(plan3, statics(engine()).speed);
}
void scene2extra::flyplan4() {
    scenery::flyStep(plan4, statics(engine()).speed);
}
void scene2extra::plan1sound() {
    scenery::playOnce(aud2, helishot);
}
void scene2extra::plan2sound() {
    scenery::playOnce(aud2, helishot);
}
void scene2extra::plan3sound() {
    scenery::playOnce(aud2, helishot);
}
void scene2extra::plan4sound() {
    scenery::playOnce(aud2, helishot);
}

ENGINE_COMPONENT(scene2extra) {
    t.about("a fly-by: one aircraft starts after 6 seconds; three more and their shot sounds wait for the "
            "scene's own triggers");
    ENGINE_FIELD(plan1).about("the aircraft that starts after 6 seconds");
    ENGINE_FIELD(plan2).about("an aircraft for the scene's own trigger");
    ENGINE_FIELD(plan3).about("an aircraft for the scene's own trigger");
    ENGINE_FIELD(plan4).about("an aircraft for the scene's own trigger");
    ENGINE_FIELD(aud2).about("the audio source that plays the shot sound");
    ENGINE_FIELD(helishot).about("the aircraft's shot sound");
    t.op("flyplan1", &scene2extra::flyplan1);
    t.op("flyplan2", &scene2extra::flyplan2);
    t.op("flyplan3", &scene2extra::flyplan3);
    t.op("flyplan4", &scene2extra::flyplan4);
    t.op("plan1sound", &scene2extra::plan1sound);
    t.op("plan2sound", &scene2extra::plan2sound);
    t.op("plan3sound", &scene2extra::plan3sound);
    t.op("plan4sound", &scene2extra::plan4sound);
}

} // namespace game
