// The one place that parses and writes JSON: scene files, template files, the build list,
// scene dumps, the component schema and values handed to a page. (nlohmann is costly to
// compile; keep it here.)
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneSave.h"
#include "engine/scene/TypeSchema.h"

namespace engine {
namespace {

using json = nlohmann::json;
// Bounds the recursion of toValue and Reader::object, so deeply nested data gives a message
// instead of exhausting the stack. Objects and field values count together: a field's value starts
// one deeper than its object.
constexpr int kMaxDepth = 64;
// Names the tool that wrote a file; the loader passes over it.
constexpr const char* kGenerated = "generated";

// Thrown from deep inside the readers and caught by parseScene and parseTemplate, which return its
// message. Reader::components also catches it on the way, to add the component and field.
struct Failure {
    std::string message;
};

// Byte offset to "line L, column C" (both from 1).
std::string lineCol(std::string_view text, std::size_t offset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else
            ++col;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// nlohmann keeps the last of two equal keys without a word, but a key written twice in data is a
// mistake to name. Each object that repeats a key, by its member table (which keeps its address
// when the value holding it moves), with the first key it repeats.
using Repeats = std::unordered_map<const json::object_t*, std::string>;

// Builds the document as it is read, noting the first repeated key of each object. (nlohmann's
// own parse with a callback looks through the whole enclosing array at the end of every object:
// quadratic in a scene's top-level objects.)
class DomWithRepeats final : public json::json_sax_t {
public:
    DomWithRepeats(json& root, Repeats& repeats) : root_(root), repeats_(repeats) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool b) override { return add(b); }
    bool number_integer(number_integer_t i) override { return add(i); }
    bool number_unsigned(number_unsigned_t u) override { return add(u); }
    bool number_float(number_float_t d, const string_t&) override { return add(d); }
    bool string(string_t& s) override { return add(std::move(s)); }
    bool binary(binary_t& b) override { return add(json::binary(std::move(b))); }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t& k) override {
        json::object_t& o = *open_.back()->get_ptr<json::object_t*>();
        auto [it, fresh] = o.try_emplace(k);
        if (!fresh) repeats_.try_emplace(&o, k);
        key_ = &it->second;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        position_ = position;
        // 1xx are syntax errors, with a place; a number too large for a double is not.
        hasPosition_ = e.id < 200;
        what_ = e.what();
        return false;
    }

    std::size_t position() const { return position_; }
    bool hasPosition() const { return hasPosition_; }
    const std::string& what() const { return what_; }

private:
    template <class V> json* place(V&& v) {
        if (open_.empty()) {
            root_ = json(std::forward<V>(v));
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) return &parent.get_ptr<json::array_t*>()->emplace_back(std::forward<V>(v));
        *key_ = json(std::forward<V>(v)); // a repeated key's later value wins, as before
        return key_;
    }
    template <class V> bool add(V&& v) {
        place(std::forward<V>(v));
        return true;
    }
    bool open(json v) {
        open_.push_back(place(std::move(v)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    json& root_;
    Repeats& repeats_;
    std::vector<json*> open_; // arrays keep their elements' addresses until they grow, so
    json* key_ = nullptr;     // (see place) pointers are taken only into the innermost level
    std::size_t position_ = 0;
    bool hasPosition_ = false;
    std::string what_;
};

bool parseJson(std::string_view text, const std::string& file, json& out, std::string& error,
               Repeats& repeats) {
    DomWithRepeats dom(out, repeats);
    if (json::sax_parse(text.begin(), text.end(), &dom)) return true;
    std::string what = dom.what();
    if (dom.hasPosition()) {
        // Keep nlohmann's description, drop its own position prefix.
        if (auto p = what.find(": "); p != std::string::npos) what = what.substr(p + 2);
        if (auto p = what.find(": "); p != std::string::npos) what = what.substr(p + 2);
        error = file + ": " + lineCol(text, dom.position() == 0 ? 0 : dom.position() - 1) +
                ": malformed JSON: " + what;
    } else {
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        error = file + ": malformed JSON: " + what;
    }
    return false;
}

// Reading one object description; `where` is the file and object path for messages.
struct Reader {
    std::string file;
    const Repeats& repeats;

    // The key that object `j` holds twice, if it does.
    const std::string* repeated(const json& j) const {
        if (repeats.empty()) return nullptr;
        auto it = repeats.find(j.get_ptr<const json::object_t*>());
        return it == repeats.end() ? nullptr : &it->second;
    }
    static std::string quoted(const std::string& key) { return "\"" + key + "\""; }

    Value toValue(const json& j, int depth) const {
        if (depth > kMaxDepth) throw Failure{"values nested deeper than " + std::to_string(kMaxDepth)};
        switch (j.type()) {
        case json::value_t::null:
            return {};
        case json::value_t::boolean:
            return Value::boolean(j.get<bool>());
        case json::value_t::number_integer:
            return Value::integer(j.get<std::int64_t>());
        case json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            return u > std::uint64_t(INT64_MAX) ? Value::number(double(u)) : Value::integer(std::int64_t(u));
        }
        case json::value_t::number_float:
            return Value::number(j.get<double>());
        case json::value_t::string:
            return Value::string(j.get<std::string>());
        case json::value_t::array: {
            Value a = Value::array();
            for (auto& x : j) a.push(toValue(x, depth + 1));
            return a;
        }
        case json::value_t::object: {
            if (const std::string* key = repeated(j)) throw Failure{quoted(*key) + " is written twice"};
            Value o = Value::object();
            for (auto& [k, x] : j.items()) o.set(k, toValue(x, depth + 1));
            return o;
        }
        default:
            throw Failure{"unsupported value"};
        }
    }

    // Marked as not returning, so the checks below can go straight on to use what they have
    // checked.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw Failure{file + ": object \"" + where + "\": " + what};
    }

    Vec3 vec3(const json& j, const std::string& where, const char* key) const {
        if (!j.is_array() || j.size() != 3) fail(where, std::string("\"") + key + "\" must be [x, y, z]");
        Vec3 v;
        float* p = &v.x;
        for (int i = 0; i < 3; ++i) {
            if (!j[i].is_number()) fail(where, std::string("\"") + key + "\" must be [x, y, z]");
            double d = j[i].get<double>();
            if (!std::isfinite(d) || std::fabs(d) > 3.4e38)
                fail(where, std::string("\"") + key + "\" out of range");
            p[i] = float(d);
        }
        return v;
    }

    // `ofCopy`: the list sets a template copy's components, where one entry per type is all there is
    // (a second would write over the first), rather than adding components.
    std::vector<ComponentDesc> components(const json& j, const std::string& where, int depth,
                                          bool ofCopy) const {
        if (!j.is_array()) fail(where, "\"components\" must be an array");
        std::vector<ComponentDesc> out;
        for (auto& c : j) {
            if (!c.is_object()) fail(where, "each component must be an object with a \"type\"");
            ComponentDesc d;
            auto t = c.find("type");
            if (t == c.end() || !t->is_string() || t->get<std::string>().empty())
                fail(where, "a component has no \"type\"");
            d.type = t->get<std::string>();
            if (const std::string* key = repeated(c)) {
                const bool field = *key != "type" && *key != "enabled";
                fail(where, "component " + quoted(d.type) + ": " + (field ? "field " : "") + quoted(*key) +
                                " is written twice");
            }
            if (ofCopy &&
                std::any_of(out.begin(), out.end(), [&](const ComponentDesc& o) { return o.type == d.type; }))
                fail(where, "component " + quoted(d.type) + " is written twice");
            for (auto& [k, v] : c.items()) {
                if (k == "type") continue;
                if (k == "enabled") {
                    if (!v.is_boolean())
                        fail(where, "component \"" + d.type + "\": \"enabled\" must be true or false");
                    d.enabled = v.get<bool>();
                    continue;
                }
                try {
                    d.fields.emplace_back(k, toValue(v, depth + 1));
                } catch (const Failure& f) {
                    fail(where, "component \"" + d.type + "\": field \"" + k + "\": " + f.message);
                }
            }
            out.push_back(std::move(d));
        }
        return out;
    }

    ObjectDesc object(const json& j, const std::string& parentPath, int depth) const {
        if (depth > kMaxDepth)
            throw Failure{file + ": objects nested deeper than " + std::to_string(kMaxDepth)};
        std::string where = parentPath.empty() ? "?" : parentPath + "/?";
        if (!j.is_object()) fail(where, "expected an object description");
        ObjectDesc d;
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string() || t->get<std::string>().empty())
                fail(where, "\"template\" must be a template name");
            d.templateName = t->get<std::string>();
        }
        if (auto n = j.find("name"); n != j.end()) {
            if (!n->is_string() || n->get<std::string>().empty())
                fail(where, "\"name\" must be a non-empty string");
            d.name = n->get<std::string>();
            if (d.name.find('/') != std::string::npos)
                fail(where, "a name must not contain '/': \"" + d.name + "\"");
        } else if (d.templateName.empty()) {
            fail(where, "an object needs a \"name\"");
        }
        where = parentPath.empty() ? (d.name.empty() ? d.templateName : d.name)
                                   : parentPath + "/" + (d.name.empty() ? d.templateName : d.name);
        if (const std::string* key = repeated(j)) fail(where, quoted(*key) + " is written twice");
        for (auto& [k, v] : j.items()) {
            if (k == "name" || k == "template") continue;
            if (k == "tag") {
                if (!v.is_string()) fail(where, "\"tag\" must be a string");
                d.tag = v.get<std::string>();
            } else if (k == "active") {
                if (!v.is_boolean()) fail(where, "\"active\" must be true or false");
                d.active = v.get<bool>();
            } else if (k == "keepAcrossLoads") {
                if (!v.is_boolean()) fail(where, "\"keepAcrossLoads\" must be true or false");
                d.keepAcrossLoads = v.get<bool>();
            } else if (k == "position") {
                d.position = vec3(v, where, "position");
            } else if (k == "scale") {
                d.scale = vec3(v, where, "scale");
            } else if (k == "euler") {
                d.rotation = Quat::euler(vec3(v, where, "euler"));
            } else if (k == "rotation") {
                if (!v.is_array() || v.size() != 4) fail(where, "\"rotation\" must be [x, y, z, w]");
                float q[4];
                for (int i = 0; i < 4; ++i) {
                    if (!v[i].is_number()) fail(where, "\"rotation\" must be [x, y, z, w]");
                    q[i] = float(v[i].get<double>());
                }
                Quat r{q[0], q[1], q[2], q[3]};
                if (!std::isfinite(dot(r, r)) || dot(r, r) < 1e-12f)
                    fail(where, "\"rotation\" is not a rotation");
                d.rotation = r.normalized();
            } else if (k == "components") {
                d.components = components(v, where, depth, !d.templateName.empty());
            } else if (k == "overrides") {
                if (d.templateName.empty()) fail(where, "\"overrides\" applies to template copies only");
                if (!v.is_object()) fail(where, "\"overrides\" must map child paths to component lists");
                if (const std::string* path = repeated(v))
                    fail(where, "\"overrides\": " + quoted(*path) + " is written twice");
                for (auto& [path, comps] : v.items())
                    d.overrides.emplace_back(path, components(comps, where + "/" + path, depth, true));
            } else if (k == "children") {
                if (!v.is_array()) fail(where, "\"children\" must be an array");
                for (auto& c : v) d.children.push_back(object(c, where, depth + 1));
            } else {
                fail(where, "unknown key \"" + k + "\"");
            }
        }
        return d;
    }
};

} // namespace

ParseResult parseScene(std::string_view text, const std::string& file, SceneDesc& out) {
    json j;
    std::string err;
    Repeats repeats;
    if (!parseJson(text, file, j, err, repeats)) return {err};
    out = SceneDesc{file, {}};
    try {
        if (!j.is_object()) return {file + ": a scene file holds {\"objects\": [...]}"};
        Reader r{file, repeats};
        if (const std::string* key = r.repeated(j))
            return {file + ": " + Reader::quoted(*key) + " is written twice"};
        for (auto& [k, v] : j.items()) {
            if (k == kGenerated && v.is_string()) continue;
            if (k != "objects")
                return {file + ": unknown key \"" + k + "\" (a scene file holds {\"objects\": [...]})"};
        }
        auto objs = j.find("objects");
        if (objs == j.end() || !objs->is_array()) return {file + ": a scene file holds {\"objects\": [...]}"};
        for (auto& o : *objs) out.objects.push_back(r.object(o, "", 0));
    } catch (const Failure& f) {
        return {f.message};
    }
    return {};
}

ParseResult parseTemplate(std::string_view text, const std::string& file, ObjectDesc& out) {
    json j;
    std::string err;
    Repeats repeats;
    if (!parseJson(text, file, j, err, repeats)) return {err};
    // Which tool wrote the file is for people and for the drift check; the loader passes over it.
    if (auto g = j.is_object() ? j.find(kGenerated) : j.end(); g != j.end() && g->is_string()) j.erase(g);
    try {
        out = Reader{file, repeats}.object(j, "", 0);
    } catch (const Failure& f) {
        return {f.message};
    }
    return {};
}

ParseResult parseBuildList(std::string_view text, const std::string& file, std::vector<std::string>& out) {
    json j;
    std::string err;
    Repeats repeats;
    if (!parseJson(text, file, j, err, repeats)) return {err};
    if (const std::string* key = Reader{file, repeats}.repeated(j))
        return {file + ": " + Reader::quoted(*key) + " is written twice"};
    auto s = j.is_object() ? j.find("scenes") : j.end();
    if (s == j.end() || !s->is_array()) return {file + ": a build list holds {\"scenes\": [names]}"};
    out.clear();
    for (auto& n : *s) {
        if (!n.is_string() || n.get<std::string>().empty())
            return {file + ": scene names must be non-empty strings"};
        out.push_back(n.get<std::string>());
    }
    return {};
}

// ---- Dumps ----------------------------------------------------------------------------

namespace {

// Dumps sort keys (json); the schema keeps the order it was built in (ordered_json).
template <class J = json> J toJson(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        return nullptr;
    case Value::Kind::Bool:
        return v.asBool();
    case Value::Kind::Int:
        return v.asInt();
    case Value::Kind::Float:
        return v.asNumber();
    case Value::Kind::String:
        return v.asString();
    case Value::Kind::Array: {
        J a = J::array();
        for (auto& x : v.items()) a.push_back(toJson<J>(x));
        return a;
    }
    case Value::Kind::Object: {
        J o = J::object();
        for (auto& [k, x] : v.members()) o[k] = toJson<J>(x);
        return o;
    }
    }
    return nullptr;
}

// Lets a component's fields be written out with object references as world paths.
struct WorldDump final : DumpContext {
    const World& world;
    explicit WorldDump(const World& w) : world(w) {}
    std::string pathOf(const SceneObject& o) const override { return world.pathOf(o); }
};

json vec(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// Describes one object and, by recursion, its living descendants. Transform values come in world
// and local form so a reader need not combine parents. Keys come out sorted, whatever the order of
// assignment here.
json dumpObject(const SceneObject& o, const WorldDump& ctx) {
    json j;
    j["name"] = o.name();
    j["path"] = ctx.pathOf(o);
    j["tag"] = o.tag();
    j["active"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    const Transform& t = o.transform();
    j["position"] = vec(t.position());
    j["localPosition"] = vec(t.localPosition());
    j["euler"] = vec(t.eulerAngles());
    j["scale"] = vec(t.localScale());
    json comps = json::array();
    for (auto& c : o.components()) {
        json cj;
        cj["type"] = c->type().name;
        cj["enabled"] = c->enabled();
        json fields = json::object();
        // Walks the registered fields of the type, so a field added to a component's registration
        // appears in dumps with no change here.
        for (auto& f : c->type().fields) fields[f->name] = toJson(f->write(*c, ctx));
        cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    json kids = json::array();
    for (Transform* k : t.children())
        if (!k->object().destroyed()) kids.push_back(dumpObject(k->object(), ctx));
    j["children"] = std::move(kids);
    return j;
}

} // namespace

// Gathers what a dump needs from the engine's services, so dumpWorld itself depends on nothing but
// a world and this record.
SceneDumpInfo dumpInfoOf(Engine& e) {
    SceneDumpInfo info;
    info.sceneName = e.scenes().currentName();
    info.buildIndex = e.scenes().currentIndex();
    info.frame = e.clock().frame();
    info.gameTime = e.clock().nowPrecise();
    info.timeScale = e.clock().scale();
    info.realTime = e.clock().realTime();
    info.volume = e.audio().volume();
    info.paused = e.audio().paused();
    // With no load running, loadScene stays empty, which dumpWorld writes as a null "load".
    if (const SceneLoad* load = e.scenes().asyncLoad()) {
        info.loadScene = load->sceneName();
        info.loadProgress = load->progress();
    }
    return info;
}

std::string dumpWorld(const World& world, const SceneDumpInfo& info) {
    WorldDump ctx(world);
    json out;
    out["scene"] = info.sceneName;
    out["buildIndex"] = info.buildIndex;
    out["clock"] = {{"frame", info.frame},
                    {"gameTime", info.gameTime},
                    {"timeScale", info.timeScale},
                    {"realTime", info.realTime}};
    out["audio"] = {{"volume", info.volume}, {"paused", info.paused}};
    out["load"] = info.loadScene.empty() ? json(nullptr)
                                         : json{{"scene", info.loadScene}, {"progress", info.loadProgress}};
    for (auto& [name, value] : info.sections) out[name] = toJson(value);
    json objs = json::array();
    for (SceneObject* o : world.objects())
        if (!o->destroyed() && !o->building() && !o->transform().parent())
            objs.push_back(dumpObject(*o, ctx));
    out["objects"] = std::move(objs);
    return out.dump(2);
}

// ---- Saving edits back into a scene file ------------------------------------------------

namespace {

using ordered = nlohmann::ordered_json;

// As the scene generator writes: a value on one line when it fits in `width`, else one line per
// member, so a file saved without edits reads back the bytes it was.
std::string flat(const ordered& v) {
    // Containers are joined by hand because the library's compact dump puts no blank after commas
    // and colons.
    if (v.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + flat(v[i]);
        return out + "]";
    }
    if (v.is_object()) {
        std::string out = "{";
        bool first = true;
        for (auto& [k, x] : v.items()) {
            out += (first ? "" : ", ") + ordered(k).dump(-1, ' ', true) + ": " + flat(x);
            first = false;
        }
        return out + "}";
    }
    // The last argument escapes non-ASCII characters, so the output is plain ASCII.
    return v.dump(-1, ' ', true);
}

std::string pretty(const ordered& v, std::size_t indent, std::size_t width) {
    std::string one = flat(v);
    if (one.size() + indent <= width || !(v.is_array() || v.is_object()) || v.empty()) return one;
    const std::string pad(indent + 2, ' ');
    std::string out = v.is_array() ? "[\n" : "{\n";
    bool first = true;
    for (auto& [k, x] : v.items()) {
        out += first ? "" : ",\n";
        out +=
            pad + (v.is_object() ? ordered(k).dump(-1, ' ', true) + ": " : "") + pretty(x, indent + 2, width);
        first = false;
    }
    return out + "\n" + std::string(indent, ' ') + (v.is_array() ? "]" : "}");
}

const ordered* member(const ordered& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// Uses the same rule as the loader and the builder: an unnamed template copy goes by its
// template's name.
std::string nameOf(const ordered& o) {
    if (auto* n = member(o, "name"); n && n->is_string()) return n->get<std::string>();
    if (auto* t = member(o, "template"); t && t->is_string()) return t->get<std::string>();
    return {};
}

// The component list of the file that sets the object at `path`, and whether an entry it lacks
// may be added (a template copy's list overrides; a plain object's list makes its components).
std::string locate(ordered& root, const std::string& path, ordered*& list, bool& copyList) {
    std::vector<std::string> segs;
    for (std::size_t p = 0, q; p <= path.size(); p = q + 1) {
        q = path.find('/', p);
        if (q == std::string::npos) q = path.size();
        segs.push_back(path.substr(p, q - p));
    }
    ordered* level = &root["objects"];
    ordered* obj = nullptr;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        ordered* found = nullptr;
        int matches = 0;
        if (level && level->is_array())
            for (auto& o : *level)
                if (nameOf(o) == segs[i]) {
                    found = found ? found : &o;
                    ++matches;
                }
        if (matches > 1) return "\"" + path + "\" names more than one object of the file";
        if (!found && obj && obj->contains("template")) {
            // Inside a template copy: the file sets its descendants through overrides.
            std::string rest;
            for (std::size_t k = i; k < segs.size(); ++k) rest += (k > i ? "/" : "") + segs[k];
            list = &(*obj)["overrides"][rest];
            if (!list->is_array()) *list = ordered::array();
            copyList = true;
            return {};
        }
        if (!found) return "\"" + path + "\" is not an object of the scene file";
        obj = found;
        level = obj->contains("children") ? &(*obj)["children"] : nullptr;
    }
    list = &(*obj)["components"];
    if (!list->is_array()) *list = ordered::array();
    copyList = obj->contains("template");
    return {};
}

} // namespace

std::string editSceneText(std::string_view text, const std::string& file, const std::vector<FieldEdit>& edits,
                          std::string& out) {
    ordered root;
    try {
        root = ordered::parse(text.begin(), text.end());
    } catch (const ordered::exception& e) {
        return file + ": malformed JSON: " + e.what();
    }
    if (!root.is_object() || !root.contains("objects"))
        return file + ": a scene file holds {\"objects\": [...]}";
    for (const FieldEdit& e : edits) {
        const std::string at = file + ": object \"" + e.objectPath + "\": component \"" + e.component +
                               "\": field \"" + e.field + "\": ";
        ordered* list = nullptr;
        bool copyList = false;
        if (auto err = locate(root, e.objectPath, list, copyList); !err.empty()) return at + err;
        ordered* entry = nullptr;
        for (auto& c : *list)
            if (c.is_object() && c.value("type", "") == e.component) {
                entry = &c;
                break;
            }
        if (!entry && !copyList) return at + "the component is not in the scene file";
        if (!entry) entry = &list->emplace_back(ordered{{"type", e.component}});
        (*entry)[e.field] = toJson<ordered>(e.value);
    }
    out = pretty(root, 0, 118) + "\n";
    return {};
}

std::string jsonText(const Value& value) {
    return toJson<nlohmann::ordered_json>(value).dump(-1, ' ', false,
                                                      nlohmann::ordered_json::error_handler_t::replace);
}

std::string typeSchemaJson(const ComponentRegistry& registry) {
    // The ordered type is named explicitly because the default would sort the schema's keys.
    return toJson<nlohmann::ordered_json>(typeSchema(registry)).dump(2) + "\n";
}

} // namespace engine
