#include "engine/scene/SceneSave.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

namespace engine {

std::string saveScene(Engine& engine, const std::string& file) {
    SceneManager& scenes = engine.scenes();
    const std::string source = scenes.currentFile();
    if (source.empty()) return "no scene is open";
    std::string text;
    if (auto err = scenes.assets().readText("scenes/" + scenes.currentName() + ".json", text); !err.empty())
        return err;
    std::vector<FieldEdit> edits;
    for (const SceneManager::Edit& e : scenes.edits()) {
        SceneObject* o = e.object.get();
        Component* c = o ? o->getComponent(*e.type) : nullptr;
        if (!c) return "cannot save the edit of " + e.type->name + "." + e.field + ": its object is gone";
        edits.push_back({engine.world().namePathOf(*o), e.type->name, e.field, *getField(*c, e.field)});
    }
    std::string out;
    if (auto err = editSceneText(text, source, edits, out); !err.empty()) return err;
    // A full disk or a crash leaves the old file.
    return files::writeAtomic(file.empty() ? source : file, out);
}

} // namespace engine
