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
    ENGINE_FIELD(plan1);
    ENGINE_FIELD(plan2);
    ENGINE_FIELD(plan3);
    ENGINE_FIELD(plan4);
    ENGINE_FIELD(aud2);
    ENGINE_FIELD(helishot);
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
