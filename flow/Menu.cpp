#include "flow/Menu.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

namespace game {

void Menu::scene1() {
    engine().scenes().load("rocketsScene1");
}
void Menu::scene2() {
    engine().scenes().load("rocketsScene2");
}
void Menu::scene3() {
    engine().scenes().load("rocketsScene3");
}
void Menu::scene4() {
    engine().scenes().load("rocketsScene4");
}

ENGINE_COMPONENT(Menu) {
    t.about("loads a mission directly, locked or not");
    t.op("scene1", &Menu::scene1);
    t.op("scene2", &Menu::scene2);
    t.op("scene3", &Menu::scene3);
    t.op("scene4", &Menu::scene4);
}

} // namespace game
