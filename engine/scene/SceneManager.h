#pragma once
// Scenes by name and build index; loads that replace the current scene after the current
// frame, at once or spread over frames; and the template objects scenes copy.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/DataTypes.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneDesc.h"

namespace engine {

class Engine;
class SceneObject;
class Component;
class ComponentType;

// Template files (assets/templates/NAME.json), read and checked once per run.
class TemplateLibrary {
public:
    TemplateLibrary(Engine& engine, const Assets& assets) : engine_(engine), assets_(assets) {}
    // Finds, reads and checks a template; returns an error text or "".
    std::string get(const std::string& name, TemplateRef& out);
    // The same for a template that play copies as it is (a field names it): one that leaves a
    // required field empty is refused too.
    std::string getWhole(const std::string& name, TemplateRef& out);
    std::string fileOf(const std::string& name) const {
        return assets_.dir() + "/templates/" + name + ".json";
    }
    const Assets& assets() const { return assets_; }
    // Adds to `n` the objects `d` makes, each copy as many as its template makes (saturating);
    // returns an error text naming `file` and the object, or "". Reads the templates it names.
    std::string countObjects(const ObjectDesc& d, const std::string& file, std::size_t& n);

private:
    std::string countObjects(const ObjectDesc& d, const std::string& file, std::size_t& n,
                             std::vector<std::string_view>& path);
    struct Entry {
        std::shared_ptr<const ObjectDesc> desc;
        std::string error;
        std::string incomplete;
    };
    Engine& engine_;
    const Assets& assets_;
    std::unordered_map<std::string, Entry> cache_;
};

// An asynchronous load as its caller sees it.
class SceneLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Reads assets/build.json; returns an error text or "".
    std::string loadBuildList();
    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    // Build index of a scene name, without regard to letter case; -1 if none.
    int buildIndexOf(std::string_view name) const;

    const std::string& currentName() const { return currentName_; }
    int currentIndex() const { return currentIndex_; }
    // The file the current scene was read from ("" before the first load).
    std::string currentFile() const;
    // Fields set by hand (the inspector) since the current scene started, for saving it.
    struct Edit {
        ObjectRef object;
        const ComponentType* type;
        std::string field;
    };
    void noteEdit(const Component& c, std::string_view field);
    const std::vector<Edit>& edits() const { return edits_; }

    // Replaces the current scene after the current frame. A name or index that matches no
    // scene loads nothing (one log line) and the current scene stays.
    void load(std::string_view name);
    void load(int buildIndex);
    // The same, spread over the next frames with progress from 0 to 1. A newer load
    // supersedes an older one that has not finished.
    std::shared_ptr<SceneLoad> loadAsync(std::string_view name);
    std::shared_ptr<SceneLoad> loadAsync(int buildIndex);
    // Loads now (start-up and tests); returns an error text or "".
    std::string loadNow(std::string_view name);
    std::string loadNow(int buildIndex);

    TemplateLibrary& templates() { return templates_; }
    const Assets& assets() const { return assets_; }
    // The asynchronous load under way, if any.
    const SceneLoad* asyncLoad() const;
    // A load waits for the next frame or is under way.
    bool loading() const { return pendingIndex_ >= 0 || async_ != nullptr; }
    // Objects built per frame by an asynchronous load.
    void setAsyncBudget(int objectsPerFrame) { budget_ = objectsPerFrame > 0 ? objectsPerFrame : 1; }

    // Engine side, at the start of each frame.
    void update();

    // Called as each scene starts: the scene before it is gone and its own objects are built
    // but not yet awake, so what it starts from (random source, clock, preferences) is as a
    // fresh engine loading it at once would have it. Its name, which is current by then.
    std::function<void(const std::string& scene)> onSceneStart;

private:
    struct Async;
    std::string read(int index, SceneDesc& out) const;
    std::string replaceWith(int index, std::vector<SceneObject*>& roots);
    void cancelAsync();
    int resolveIndex(std::string_view name) const;

    Engine& engine_;
    Assets assets_;
    TemplateLibrary templates_;
    std::vector<std::string> buildList_;
    std::string currentName_;
    int currentIndex_ = -1;
    std::vector<Edit> edits_;
    int pendingIndex_ = -1;
    std::unique_ptr<Async> async_;
    int budget_ = 32;
};

} // namespace engine
