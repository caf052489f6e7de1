#include "engine/scene/SceneBuilder.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {

// Where paths in a file resolve: a scene file names top-level objects first, a template
// file names descendants of its own root ("." is the root).
struct Scope {
    std::string file;              // a scene's file, or empty: the template's file
    std::string_view templateName; // a template scope's template (in storage that outlives the build)
    const std::vector<SceneObject*>* roots = nullptr; // scene scope
    SceneObject* root = nullptr;                      // template scope
    // The roots by name, in file order, once all are built: a search of every root for each
    // reference made big scenes quadratic.
    std::unordered_map<std::string_view, std::vector<SceneObject*>> rootsByName;
};

// Where an object being built sits in its file, for messages. Messages are composed only when
// there is something to say: a copy of a template made in play allocates nothing for them.
struct ObjectPath {
    // Points at the parent's entry on the caller's stack, so a path is valid only while that
    // build() call runs; null at the top of a file or template.
    const ObjectPath* up;
    std::string_view name;
};

void appendPath(std::string& out, const ObjectPath* p) {
    if (!p) return;
    if (p->up) {
        appendPath(out, p->up);
        out += '/';
    }
    out += p->name;
}

// An object of a file (and `tail`, a descendant's path below it), as messages name it.
struct Site {
    const Scope* scope;
    const ObjectPath* path;
    std::string_view tail;
};

class Builder final : public LoadContext {
public:
    Builder(World& w, TemplateLibrary& lib) : world_(w), lib_(lib) {}

    void deferObject(std::string path, std::function<std::string(SceneObject*)> apply) override {
        deferred_.push_back({scope_, std::move(path), std::move(apply), fieldText()});
    }
    std::string loadTemplate(const std::string& name, TemplateRef& out) override {
        return lib_.getWhole(name, out);
    }
    std::string checkAsset(AssetKind kind, const std::string& name) override {
        return lib_.assets().checkAsset(kind, name);
    }
    const ComponentRegistry& components() const override { return world_.engine().components(); }

    Scope& newScope(std::string file) {
        // A deque keeps existing elements in place as it grows, which the Scope pointers held by
        // scope_ and the deferred references depend on.
        scopes_.push_back(Scope{std::move(file)});
        return scopes_.back();
    }
    Scope& newTemplateScope(std::string_view templateName) {
        scopes_.push_back(Scope{{}, templateName});
        return scopes_.back();
    }
    void enter(Scope& s) { scope_ = &s; }

    std::string build(const ObjectDesc& d, Transform* parent, const ObjectPath* up, SceneObject*& out) {
        out = nullptr;
        const ObjectPath path{up,
                              d.name.empty() ? std::string_view(d.templateName) : std::string_view(d.name)};
        const Site here{scope_, &path, {}};
        SceneObject* o = nullptr;
        if (!d.templateName.empty()) {
            if (depth_ >= 16)
                return text(here) + ": templates nest more than 16 deep (does a template copy itself?)";
            TemplateRef t;
            if (auto err = lib_.get(d.templateName, t); !err.empty()) return text(here) + ": " + err;
            Scope* outer = scope_;
            Scope& inner = newTemplateScope(d.templateName);
            enter(inner);
            if (depth_ == 0) outerCopy_ = {&here, d.templateName};
            ++depth_;
            std::string err = build(*t.desc(), parent, nullptr, o);
            --depth_;
            if (depth_ == 0) outerCopy_ = {};
            enter(*outer);
            out = o; // even when it failed: the caller discards what was built
            // Named once, at the outermost copy: the inner message already says where it broke.
            if (!err.empty())
                return depth_ == 0 ? text(here) + ": in template \"" + d.templateName + "\": " + err : err;
            inner.root = o;
            if (!d.name.empty()) o->setName(d.name);
        } else {
            o = &world_.buildObject(d.name, parent);
        }
        out = o;
        if (d.tag) o->setTag(*d.tag);
        if (d.active) o->setActive(*d.active);
        if (d.keepAcrossLoads.value_or(false)) o->keepAcrossLoads();
        if (d.position) o->transform().setLocalPosition(*d.position);
        if (d.rotation) o->transform().setLocalRotation(*d.rotation);
        if (d.scale) o->transform().setLocalScale(*d.scale);

        const bool copy = !d.templateName.empty();
        if (auto err = components(*o, d.components, here, copy); !err.empty()) return err;
        for (auto& [childPath, comps] : d.overrides) {
            Transform* t = o->transform().find(childPath);
            if (!t || childPath.empty())
                return text(here) + ": override of \"" + childPath + "\": no such descendant";
            if (auto err = components(t->object(), comps, Site{scope_, &path, childPath}, true); !err.empty())
                return err;
        }
        for (const ObjectDesc& c : d.children) {
            SceneObject* child = nullptr;
            if (auto err = build(c, &o->transform(), &path, child); !err.empty()) return err;
        }
        return {};
    }

    std::string resolveAll() {
        for (Scope& s : scopes_)
            if (s.roots && s.rootsByName.empty())
                for (SceneObject* r : *s.roots) s.rootsByName[r->name()].push_back(r);
        for (Deferred& d : deferred_) {
            std::vector<SceneObject*>& found = found_;
            found.clear();
            resolve(*d.scope, d.path, found);
            if (found.empty()) return d.where + ": no object at \"" + d.path + "\"";
            // Binding whichever twin came first would hide a mistake in the data.
            if (found.size() > 1) return d.where + ": \"" + d.path + "\" names more than one object";
            SceneObject* target = found.front();
            if (auto err = d.apply(target); !err.empty()) return d.where + ": " + err;
        }
        deferred_.clear();
        return {};
    }

    // Once references are resolved: the first required field left empty, as the loader names it.
    std::string checkRequired() const {
        for (const Pending& p : required_)
            for (const auto& f : p.type->fields)
                if (f->required && !f->isSet(*p.component))
                    return p.where + ": field \"" + f->name + "\": required, but not set";
        return {};
    }
    // A copy made in play is of a template checked whole at load: nothing to note for it.
    void skipRequired() { noteRequired_ = false; }

private:
    std::string components(SceneObject& o, const std::vector<ComponentDesc>& comps, const Site& at,
                           bool overrideExisting) {
        for (const ComponentDesc& cd : comps) {
            const ComponentType* type = components().find(cd.type);
            if (!type) return text(at) + ": unknown component type \"" + cd.type + "\"";
            Component* c = overrideExisting ? o.getComponent(*type) : nullptr;
            if (!c) c = &o.addComponent(*type);
            if (cd.enabled) c->setEnabled(*cd.enabled);
            for (auto& [name, value] : cd.fields) {
                field_ = {&at, cd.type, name};
                const FieldInfo* f = type->field(name);
                if (!f) return text(at) + ": component \"" + cd.type + "\": unknown field \"" + name + "\"";
                if (auto err = f->read(*c, value, *this); !err.empty()) return fieldText() + ": " + err;
            }
            if (type->reserveStorage) type->reserveStorage(*c, nullptr);
            if (type->anyRequired && noteRequired_) {
                // Inside a copy, named as its other errors are: where the copy is, then the template's own
                // place.
                std::string where = outerCopy_.site ? text(*outerCopy_.site) + ": in template \"" +
                                                          std::string(outerCopy_.templateName) + "\": "
                                                    : std::string();
                required_.push_back({c, type, where + text(at) + ": component \"" + cd.type + "\""});
            }
        }
        return {};
    }

    std::string fileOf(const Scope& s) const {
        return s.templateName.empty() ? s.file : lib_.fileOf(std::string(s.templateName));
    }
    std::string text(const Site& at) const {
        std::string out = fileOf(*at.scope) + ": object \"";
        appendPath(out, at.path);
        if (!at.tail.empty()) (out += '/') += at.tail;
        return out += '"';
    }
    // The field being read, as messages name it.
    std::string fieldText() const {
        return text(*field_.site) + ": component \"" + std::string(field_.type) + "\": field \"" +
               std::string(field_.name) + "\"";
    }

    // The objects at `path` (two at most: one more than a reference may name).
    static void resolve(const Scope& s, std::string_view path, std::vector<SceneObject*>& found) {
        if (s.root) {
            if (path == ".")
                found.push_back(s.root);
            else if (!path.empty())
                collect(s.root->transform().children(), path, found);
            return;
        }
        if (!s.roots) return;
        const std::size_t slash = path.find('/');
        auto named = s.rootsByName.find(path.substr(0, slash));
        if (named == s.rootsByName.end()) return;
        for (SceneObject* r : named->second) {
            if (found.size() > 1) return;
            if (slash == std::string_view::npos)
                found.push_back(r);
            else
                collect(r->transform().children(), path.substr(slash + 1), found);
        }
    }

    static void collect(const std::vector<Transform*>& level, std::string_view path,
                        std::vector<SceneObject*>& found) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty()) { // as Transform::find, an empty segment stays where it is
            if (rest.empty()) return;
            return collect(level, rest, found);
        }
        for (Transform* t : level) {
            if (found.size() > 1) return;
            if (t->object().name() != name) continue;
            if (rest.empty())
                found.push_back(&t->object());
            else
                collect(t->children(), rest, found);
        }
    }

    struct Deferred {
        Scope* scope;
        std::string path;
        std::function<std::string(SceneObject*)> apply;
        // Location text for an error found after the build has left the object.
        std::string where;
    };
    struct Pending {
        const Component* component;
        const ComponentType* type;
        std::string where;
    };
    World& world_;
    TemplateLibrary& lib_;
    std::vector<Pending> required_;
    bool noteRequired_ = true;
    struct Copy {
        const Site* site = nullptr;
        std::string_view templateName;
    } outerCopy_; // the outermost template copy being built, if any
    std::deque<Scope> scopes_;
    Scope* scope_ = nullptr;
    std::vector<Deferred> deferred_;
    std::vector<SceneObject*> found_;
    struct Field {
        const Site* site = nullptr;
        std::string_view type, name;
    } field_;
    // Number of template copies currently open around the object being built.
    int depth_ = 0;
};

} // namespace

namespace {

// The objects a scene file makes, counted before any is built; "" when within the limit.
std::string countScene(const SceneDesc& scene, TemplateLibrary& lib, std::size_t limit) {
    std::size_t total = 0;
    // The template whose copies make the most of them, for the message.
    std::unordered_map<std::string_view, std::size_t> byTemplate;
    for (const ObjectDesc& o : scene.objects) {
        const std::size_t before = total;
        if (auto err = lib.countObjects(o, scene.file, total); !err.empty()) return err;
        if (!o.templateName.empty()) byTemplate[o.templateName] += total - before;
    }
    if (total <= limit) return {};
    std::string out = scene.file + ": the scene makes " + std::to_string(total) + " objects, more than the " +
                      std::to_string(limit) + " one scene may";
    auto most = std::max_element(byTemplate.begin(), byTemplate.end(),
                                 [](auto& a, auto& b) { return a.second < b.second; });
    if (most != byTemplate.end())
        out += " (" + std::to_string(most->second) + " of them copies of template \"" +
               std::string(most->first) + "\")";
    return out;
}

} // namespace

struct SceneBuild::Impl {
    Impl(World& w, const SceneDesc& sc, TemplateLibrary& lib)
        : world(w), scene(sc), library(lib), builder(w, lib) {
        Scope& s = builder.newScope(scene.file);
        s.roots = &roots;
        builder.enter(s);
    }
    World& world;
    SceneDesc scene;
    TemplateLibrary& library;
    Builder builder;
    std::vector<SceneObject*> roots;
    std::size_t next = 0;
    bool counted = false;
    bool failed = false;
};

SceneBuild::SceneBuild(World& world, const SceneDesc& scene, TemplateLibrary& templates)
    : impl_(std::make_unique<Impl>(world, scene, templates)) {}

// Discards whatever take() has not handed over, which covers failed and abandoned builds alike.
SceneBuild::~SceneBuild() {
    for (SceneObject* r : impl_->roots) impl_->world.discard(*r);
}

std::string SceneBuild::step(std::size_t maxObjects) {
    Impl& m = *impl_;
    if (m.failed) return "build already failed";
    if (!m.counted) {
        m.counted = true;
        if (auto err = countScene(m.scene, m.library, m.world.engine().config().limits.perScene);
            !err.empty()) {
            m.failed = true;
            return err;
        }
    }
    for (std::size_t n = 0; n < maxObjects && m.next < m.scene.objects.size(); ++n) {
        SceneObject* o = nullptr;
        std::string err = m.builder.build(m.scene.objects[m.next++], nullptr, nullptr, o);
        if (o) m.roots.push_back(o);
        if (!err.empty()) {
            m.failed = true;
            return err;
        }
    }
    return {};
}

bool SceneBuild::built() const {
    return impl_->next >= impl_->scene.objects.size();
}

float SceneBuild::fraction() const {
    auto total = impl_->scene.objects.size();
    // An empty scene counts as complete, which also avoids dividing by zero; 3 of 12 objects give
    // 0.25.
    return total == 0 ? 1.0f : float(impl_->next) / float(total);
}

std::string SceneBuild::finish() {
    if (impl_->failed) return "build already failed";
    std::string err = impl_->builder.resolveAll();
    if (err.empty()) err = impl_->builder.checkRequired();
    if (!err.empty()) impl_->failed = true;
    return err;
}

std::vector<SceneObject*> SceneBuild::take() {
    return std::exchange(impl_->roots, {});
}

std::string SceneBuilder::buildScene(World& world, const SceneDesc& scene, TemplateLibrary& templates,
                                     std::vector<SceneObject*>& roots) {
    SceneBuild build(world, scene, templates);
    std::string err = build.step(scene.objects.size());
    if (err.empty()) err = build.finish();
    roots = err.empty() ? build.take() : std::vector<SceneObject*>{};
    return err;
}

SceneObject* SceneBuilder::instantiate(World& world, const TemplateRef& templ, Transform* parent) {
    TemplateLibrary& lib = world.engine().scenes().templates();
    Builder b(world, lib);
    b.skipRequired();
    Scope& s = b.newTemplateScope(templ.name());
    b.enter(s);
    SceneObject* root = nullptr;
    std::string err = b.build(*templ.desc(), parent, nullptr, root);
    s.root = root;
    if (err.empty()) err = b.resolveAll();
    if (!err.empty()) {
        log::error(err);
        if (root) world.discard(*root);
        return nullptr;
    }
    return root;
}

std::string SceneBuilder::validateTemplate(World& world, const std::string& name, const ObjectDesc& desc,
                                           TemplateLibrary& templates, std::string& incomplete) {
    Builder b(world, templates);
    Scope& s = b.newTemplateScope(name);
    b.enter(s);
    SceneObject* root = nullptr;
    std::string err = b.build(desc, nullptr, nullptr, root);
    s.root = root;
    if (err.empty()) err = b.resolveAll();
    incomplete = err.empty() ? b.checkRequired() : std::string();
    if (root) world.discard(*root);
    return err;
}

} // namespace engine
