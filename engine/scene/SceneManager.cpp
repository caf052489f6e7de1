#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cstdint>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneBuilder.h"

namespace engine {
namespace {

// Scene names match without regard to letter case.
int indexIn(const std::vector<std::string>& list, std::string_view name) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& s = list[i];
        if (s.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < s.size() && same; ++k) same = lower(s[k]) == lower(name[k]);
        if (same) return int(i);
    }
    return -1;
}

} // namespace

std::string TemplateLibrary::get(const std::string& name, TemplateRef& out) {
    if (auto it = cache_.find(name); it != cache_.end()) {
        if (!it->second.error.empty()) return it->second.error;
        out = TemplateRef(name, it->second.desc);
        return {};
    }
    if (!Assets::safeName(name) || name.find('/') != std::string::npos)
        return "\"" + name + "\" is not a valid template name";

    std::string text;
    const std::string file = "templates/" + name + ".json";
    // A refused path says why; only a plainly absent file is "no template".
    if (!assets_.pathOf(file).empty() && !assets_.exists(file)) return "no template \"" + name + "\"";
    if (auto err = assets_.readText(file, text); !err.empty()) return err;
    auto desc = std::make_shared<ObjectDesc>();
    if (auto r = parseTemplate(text, fileOf(name), *desc); !r.ok()) {
        cache_[name].error = r.error;
        return r.error;
    }
    // Filed before it is counted and checked, so a template whose fields name itself finds
    // itself (a copy of itself counts for nothing: its build below refuses it).
    cache_[name] = {desc, {}};
    // Counted before anything is built: nine templates of ten copies each of the next make
    // a billion objects from two kilobytes.
    std::size_t objects = 0;
    std::string err = countObjects(*desc, fileOf(name), objects);
    const std::size_t limit = engine_.config().limits.perCopy;
    if (err.empty() && objects > limit)
        err = fileOf(name) + ": a copy of template \"" + name + "\" makes " + std::to_string(objects) +
              " objects, more than the " + std::to_string(limit) + " one copy may";
    if (!err.empty()) {
        // Refused whole: every later copy of it says the same.
        cache_[name] = {nullptr, err};
        return err;
    }
    desc->copyObjects = objects;
    std::string incomplete;
    if (auto err = SceneBuilder::validateTemplate(engine_.world(), name, *desc, *this, incomplete);
        !err.empty()) {
        cache_[name] = {nullptr, err};
        return err;
    }
    cache_[name].incomplete = std::move(incomplete);
    out = TemplateRef(name, desc);
    return {};
}

std::string TemplateLibrary::countObjects(const ObjectDesc& d, const std::string& file, std::size_t& n) {
    std::vector<std::string_view> path;
    return countObjects(d, file, n, path);
}

std::string TemplateLibrary::countObjects(const ObjectDesc& d, const std::string& file, std::size_t& n,
                                          std::vector<std::string_view>& path) {
    path.push_back(d.name.empty() ? std::string_view(d.templateName) : std::string_view(d.name));
    std::size_t own = 1;
    if (!d.templateName.empty()) {
        TemplateRef t;
        if (auto err = get(d.templateName, t); !err.empty()) {
            std::string at = file + ": object \"";
            for (std::size_t i = 0; i < path.size(); ++i) (at += i ? "/" : "") += path[i];
            return at + "\": " + err;
        }
        own = t.desc()->copyObjects;
    }
    n = n > SIZE_MAX - own ? SIZE_MAX : n + own;
    for (const ObjectDesc& c : d.children)
        if (auto err = countObjects(c, file, n, path); !err.empty()) return err;
    path.pop_back();
    return {};
}

std::string TemplateLibrary::getWhole(const std::string& name, TemplateRef& out) {
    if (auto err = get(name, out); !err.empty()) return err;
    const std::string& incomplete = cache_[name].incomplete;
    if (incomplete.empty()) return {};
    out = {};
    return "template \"" + name + "\" is copied in play as it is, and " + incomplete;
}

// State of the one asynchronous load under way. The build pointer stays null until parsed is set,
// so update tests parsed before touching it.
struct SceneManager::Async {
    std::shared_ptr<SceneLoad> op;
    int index = -1;
    bool parsed = false;
    std::unique_ptr<SceneBuild> build;
};

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), assets_(engine.config().assetsDir), templates_(engine, assets_) {}

SceneManager::~SceneManager() {
    cancelAsync();
}

const SceneLoad* SceneManager::asyncLoad() const {
    return async_ ? async_->op.get() : nullptr;
}

std::string SceneManager::loadBuildList() {
    std::string text;
    if (auto err = assets_.readText("build.json", text); !err.empty()) return err;
    std::vector<std::string> names;
    if (auto r = parseBuildList(text, assets_.dir() + "/build.json", names); !r.ok()) return r.error;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        if (!Assets::safeName(n) || n.find('/') != std::string::npos)
            return assets_.dir() + "/build.json: \"" + n + "\" is not a valid scene name";
        // A load by name would only ever reach the first of the two.
        if (int first = indexIn(names, n); first != int(i))
            return assets_.dir() + "/build.json: scene \"" + n + "\" is listed twice" +
                   (names[first] == n ? "" : " (first as \"" + names[first] + "\")");
    }
    buildList_ = std::move(names);
    return {};
}

int SceneManager::buildIndexOf(std::string_view name) const {
    return indexIn(buildList_, name);
}

int SceneManager::resolveIndex(std::string_view name) const {
    int i = buildIndexOf(name);
    if (i < 0) log::warning("no scene named \"" + std::string(name) + "\"; the current scene stays");
    return i;
}

void SceneManager::load(std::string_view name) {
    if (int i = resolveIndex(name); i >= 0) load(i);
}

void SceneManager::load(int index) {
    if (index < 0 || index >= int(buildList_.size())) {
        log::warning("no scene with build index " + std::to_string(index) + "; the current scene stays");
        return;
    }
    // Reached only with a valid index, so a mistyped request does not stop a load in progress. A
    // second load before the next update simply overwrites the first.
    cancelAsync();
    pendingIndex_ = index;
}

// The result is never null: an unknown name gives a handle that has already failed and still
// carries the requested name.
std::shared_ptr<SceneLoad> SceneManager::loadAsync(std::string_view name) {
    int i = resolveIndex(name);
    if (i < 0) {
        auto op = std::make_shared<SceneLoad>();
        op->name_ = std::string(name);
        op->failed_ = true;
        return op;
    }
    return loadAsync(i);
}

std::shared_ptr<SceneLoad> SceneManager::loadAsync(int index) {
    auto op = std::make_shared<SceneLoad>();
    if (index < 0 || index >= int(buildList_.size())) {
        log::warning("no scene with build index " + std::to_string(index) + "; the current scene stays");
        op->failed_ = true;
        return op;
    }
    cancelAsync();
    // Drops a queued immediate load too; otherwise update would run that older request first and
    // cancel this one.
    pendingIndex_ = -1;
    op->name_ = buildList_[index];
    async_ = std::make_unique<Async>();
    async_->op = op;
    async_->index = index;
    return op;
}

void SceneManager::cancelAsync() {
    if (!async_) return;
    async_->op->failed_ = true; // superseded: it will never be done
    async_.reset();
}

// The index must lie within buildList_; it is not checked here.
std::string SceneManager::read(int index, SceneDesc& out) const {
    const std::string& name = buildList_[index];
    std::string text;
    if (auto err = assets_.readText("scenes/" + name + ".json", text); !err.empty()) return err;
    auto r = parseScene(text, assets_.dir() + "/scenes/" + name + ".json", out);
    return r.error;
}

std::string SceneManager::currentFile() const {
    return currentIndex_ < 0 ? std::string() : assets_.dir() + "/scenes/" + currentName_ + ".json";
}

// An edit is identified by object, component type and field name, so setting one field ten times
// leaves one entry.
void SceneManager::noteEdit(const Component& c, std::string_view field) {
    for (const Edit& e : edits_)
        if (e.object.get() == &c.object() && e.type == &c.type() && e.field == field) return;
    edits_.push_back({&c.object(), &c.type(), std::string(field)});
}

std::string SceneManager::replaceWith(int index, std::vector<SceneObject*>& roots) {
    World& w = engine_.world();
    w.destroyAllExceptKept(roots);
    // A pause lifts with the scene it was set in: a mission left during its first second
    // must not leave the next screens silent.
    engine_.audio().setPaused(false);
    currentIndex_ = index;
    currentName_ = buildList_[index];
    edits_.clear();
    if (onSceneStart) onSceneStart(currentName_);
    w.wake(roots);
    // After the scene's own objects are live: what they hold is in place when the pools
    // reserve room beside it.
    w.warmPools(roots);
    engine_.sceneStarted(w);
    log::info("scene \"" + currentName_ + "\" (build index " + std::to_string(index) + ") started");
    return {};
}

std::string SceneManager::loadNow(std::string_view name) {
    int i = buildIndexOf(name);
    if (i < 0) return "no scene named \"" + std::string(name) + "\"";
    return loadNow(i);
}

std::string SceneManager::loadNow(int index) {
    if (index < 0 || index >= int(buildList_.size()))
        return "no scene with build index " + std::to_string(index);
    // A load in progress is superseded; its half-built objects go before anything else happens.
    cancelAsync();
    SceneDesc desc;
    if (auto err = read(index, desc); !err.empty()) return err;
    std::vector<SceneObject*> roots;
    if (auto err = SceneBuilder::buildScene(engine_.world(), desc, templates_, roots); !err.empty())
        return err;
    return replaceWith(index, roots);
}

void SceneManager::update() {
    if (pendingIndex_ >= 0) {
        // Cleared before loading, so a refused scene is not retried every frame, and a load
        // requested while the new scene wakes stays queued for the next update.
        int i = std::exchange(pendingIndex_, -1);
        if (auto err = loadNow(i); !err.empty()) log::error("scene load refused: " + err);
        return;
    }
    if (!async_) return;
    Async& a = *async_;
    std::string err;
    if (!a.parsed) {
        // First frame: read and parse the file.
        SceneDesc desc;
        err = read(a.index, desc);
        if (err.empty()) {
            a.build = std::make_unique<SceneBuild>(engine_.world(), desc, templates_);
            a.parsed = true;
            a.op->progress_ = 0.1f;
        }
    } else if (!a.build->built()) {
        // Then a budget of top-level objects per frame.
        err = a.build->step(std::size_t(budget_));
        // Building covers the range from 0.1 to 0.9: a fraction of 0.5 shows as 0.1 + 0.8 * 0.5 =
        // 0.5. The rest is added once the scene has been replaced.
        if (err.empty()) a.op->progress_ = 0.1f + 0.8f * a.build->fraction();
    } else {
        // Last: resolve references and replace the scene.
        err = a.build->finish();
        if (err.empty()) {
            auto roots = a.build->take();
            // The handle and index are copied out because the reset below destroys what a refers
            // to. The reset comes before replaceWith so that a loadAsync made by a waking object
            // is not wiped out afterwards.
            auto op = a.op;
            int index = a.index;
            async_.reset();
            replaceWith(index, roots);
            op->progress_ = 1;
            // Set last, so isDone turns true only when the new scene is in place.
            op->done_ = true;
            return;
        }
    }
    if (!err.empty()) {
        log::error("scene load refused: " + err);
        a.op->failed_ = true;
        async_.reset();
    }
}

} // namespace engine
