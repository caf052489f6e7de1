#pragma once
// How each field type a component may hold is read from scene data, written back, renewed
// on a reused template copy, and asked whether it names something that exists.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"

namespace engine {

class ComponentRegistry;

// What a field reader may ask of the loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Resolves a scene path once every object of the file exists; `apply` returns an error or "".
    virtual void deferObject(std::string path, std::function<std::string(SceneObject*)> apply) = 0;
    virtual std::string loadTemplate(const std::string& name, TemplateRef& out) = 0;
    virtual std::string checkAsset(AssetKind kind, const std::string& name) = 0;
    // The component classes of the engine being loaded into (event bindings name them).
    virtual const ComponentRegistry& components() const = 0;
};

class DumpContext {
public:
    virtual ~DumpContext() = default;
    virtual std::string pathOf(const SceneObject& object) const = 0;
};

// Where references held by one copy of a template lead in another copy of it: the world's
// template pools reset a reused copy from the copy that never ran. Null: the reference
// leads outside the copy and is kept as it is.
class CopyMap {
public:
    virtual ~CopyMap() = default;
    virtual SceneObject* object(const ObjectRef& r) const = 0;
    virtual Component* component(const ObjectRef& owner, const Component* c) const = 0;
};

// A field takes a template copy's value on a reused component: assigned, so the storage the
// component had in its last life (moved in beforehand) serves again; references re-aimed.
template <class M> void renewField(M& out, const M& pristine, const CopyMap&) {
    out = pristine;
}
inline void renewField(ObjectRef& out, const ObjectRef& pristine, const CopyMap& map) {
    SceneObject* o = map.object(pristine);
    out = o ? ObjectRef(o) : pristine;
}
template <class T> void renewField(Ref<T>& out, const Ref<T>& pristine, const CopyMap& map) {
    if constexpr (std::is_same_v<T, Transform>) {
        if (SceneObject* o = map.object(pristine.objectRef())) return void(out = &o->transform());
    } else {
        if (Component* c = map.component(pristine.objectRef(), pristine.unchecked()))
            return void(out = dynamic_cast<T*>(c));
    }
    out = pristine;
}
template <class T> void renewField(std::vector<T>& out, const std::vector<T>& pristine, const CopyMap& map) {
    out.resize(pristine.size());
    for (std::size_t i = 0; i < out.size(); ++i) renewField(out[i], pristine[i], map);
}

// How a field type is read from and written to data. Readers return an error text or "".
template <class T, class Enable = void>
struct FieldTraits; // a field of an unsupported type fails to compile here

template <> struct FieldTraits<bool> {
    static std::string name() { return "boolean"; }
    static std::string read(const Value& v, bool& out, LoadContext&) {
        if (v.kind() != Value::Kind::Bool) return "expected a boolean, got " + std::string(v.kindName());
        out = v.asBool();
        return {};
    }
    static Value write(const bool& b, const DumpContext&) { return Value::boolean(b); }
};

template <> struct FieldTraits<int> {
    static std::string name() { return "integer"; }
    static std::string read(const Value& v, int& out, LoadContext&) {
        if (v.kind() != Value::Kind::Int) return "expected an integer, got " + std::string(v.kindName());
        if (v.asInt() < std::numeric_limits<int>::min() || v.asInt() > std::numeric_limits<int>::max())
            return "integer out of range";
        out = int(v.asInt());
        return {};
    }
    static Value write(const int& i, const DumpContext&) { return Value::integer(i); }
};

template <> struct FieldTraits<float> {
    static std::string name() { return "number"; }
    static std::string read(const Value& v, float& out, LoadContext&) {
        if (!v.isNumber()) return "expected a number, got " + std::string(v.kindName());
        double d = v.asNumber();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            return "number out of range";
        out = float(d);
        return {};
    }
    static Value write(const float& f, const DumpContext&) { return Value::number(f); }
};

template <> struct FieldTraits<std::string> {
    static std::string name() { return "string"; }
    static std::string read(const Value& v, std::string& out, LoadContext&) {
        if (v.kind() != Value::Kind::String) return "expected a string, got " + std::string(v.kindName());
        out = v.asString();
        return {};
    }
    static Value write(const std::string& s, const DumpContext&) { return Value::string(s); }
};

namespace detail {
std::string readFloats(const Value& v, float* out, int n);
Value writeFloats(const float* in, int n);
std::string readObjectPath(const Value& v, std::string& path, bool& isNull);
} // namespace detail

template <> struct FieldTraits<Vec2> {
    static std::string name() { return "2-vector"; }
    static std::string read(const Value& v, Vec2& out, LoadContext&) {
        return detail::readFloats(v, &out.x, 2);
    }
    static Value write(const Vec2& p, const DumpContext&) { return detail::writeFloats(&p.x, 2); }
};

template <> struct FieldTraits<Vec3> {
    static std::string name() { return "3-vector"; }
    static std::string read(const Value& v, Vec3& out, LoadContext&) {
        return detail::readFloats(v, &out.x, 3);
    }
    static Value write(const Vec3& p, const DumpContext&) { return detail::writeFloats(&p.x, 3); }
};

// A rotation: [x, y, z, w], or {"euler": [x, y, z]} in degrees.
template <> struct FieldTraits<Quat> {
    static std::string name() { return "rotation"; }
    static std::string read(const Value& v, Quat& out, LoadContext&);
    static Value write(const Quat& q, const DumpContext&) { return detail::writeFloats(&q.x, 4); }
};

template <> struct FieldTraits<ObjectRef> {
    static std::string name() { return "scene object"; }
    static std::string read(const Value& v, ObjectRef& out, LoadContext& ctx) {
        std::string path;
        bool isNull = false;
        if (auto err = detail::readObjectPath(v, path, isNull); !err.empty()) return err;
        out.reset();
        if (isNull) return {};
        ObjectRef* target = &out;
        ctx.deferObject(path, [target](SceneObject* o) {
            *target = o;
            return std::string{};
        });
        return {};
    }
    static Value write(const ObjectRef& r, const DumpContext& ctx) {
        return r.exists() ? Value::string(ctx.pathOf(*r)) : Value();
    }
};

// A transform or a component, by the path of its object.
template <class T> struct FieldTraits<Ref<T>> {
    static std::string name() {
        if constexpr (std::is_same_v<T, Transform>)
            return "transform";
        else
            return "component";
    }
    static std::string read(const Value& v, Ref<T>& out, LoadContext& ctx) {
        std::string path;
        bool isNull = false;
        if (auto err = detail::readObjectPath(v, path, isNull); !err.empty()) return err;
        out.reset();
        if (isNull) return {};
        Ref<T>* target = &out;
        ctx.deferObject(path, [target, path](SceneObject* o) -> std::string {
            if constexpr (std::is_same_v<T, Transform>) {
                *target = &o->transform();
            } else {
                T* c = o->getComponent<T>();
                if (!c) return "object \"" + path + "\" has no component of the required type";
                *target = c;
            }
            return {};
        });
        return {};
    }
    static Value write(const Ref<T>& r, const DumpContext& ctx) {
        return r.exists() ? Value::string(ctx.pathOf(r->object())) : Value();
    }
};

template <> struct FieldTraits<TemplateRef> {
    static std::string name() { return "template"; }
    static std::string read(const Value& v, TemplateRef& out, LoadContext& ctx) {
        if (v.isNull()) {
            out = {};
            return {};
        }
        if (v.kind() != Value::Kind::String)
            return "expected a template name, got " + std::string(v.kindName());
        return ctx.loadTemplate(v.asString(), out);
    }
    static Value write(const TemplateRef& t, const DumpContext&) {
        return t.exists() ? Value::string(t.name()) : Value();
    }
};

template <AssetKind K> struct FieldTraits<Asset<K>> {
    static std::string name() { return "asset"; }
    static std::string read(const Value& v, Asset<K>& out, LoadContext& ctx) {
        if (v.isNull()) {
            out = {};
            return {};
        }
        if (v.kind() != Value::Kind::String)
            return "expected an asset name, got " + std::string(v.kindName());
        if (auto err = ctx.checkAsset(K, v.asString()); !err.empty()) return err;
        out.name = v.asString();
        return {};
    }
    static Value write(const Asset<K>& a, const DumpContext&) {
        return a.exists() ? Value::string(a.name) : Value();
    }
};

// [{"target": "path", "component": "Type", "op": "name", "arg": value?}, ...]
template <> struct FieldTraits<UiEvent> {
    static std::string name() { return "event bindings"; }
    static std::string read(const Value& v, UiEvent& out, LoadContext& ctx);
    static Value write(const UiEvent& e, const DumpContext& ctx);
};

template <class T> struct FieldTraits<std::vector<T>> {
    static std::string name() { return "array of " + FieldTraits<T>::name(); }
    static std::string read(const Value& v, std::vector<T>& out, LoadContext& ctx) {
        if (v.kind() != Value::Kind::Array) return "expected an array, got " + std::string(v.kindName());
        out.clear();
        out.resize(v.items().size()); // sized once: deferred references keep element addresses
        for (std::size_t i = 0; i < out.size(); ++i)
            if (auto err = FieldTraits<T>::read(v.items()[i], out[i], ctx); !err.empty())
                return "element " + std::to_string(i) + ": " + err;
        return {};
    }
    static Value write(const std::vector<T>& in, const DumpContext& ctx) {
        Value a = Value::array();
        for (const T& x : in) a.push(FieldTraits<T>::write(x, ctx));
        return a;
    }
};

// Whether a field holds what it names: a reference, template or asset that exists (an array:
// every element, and at least one); other kinds always hold a value.
template <class M> bool fieldIsSet(const M&) {
    return true;
}
inline bool fieldIsSet(const ObjectRef& r) {
    return r.exists();
}
template <class T> bool fieldIsSet(const Ref<T>& r) {
    return r.exists();
}
inline bool fieldIsSet(const TemplateRef& t) {
    return t.exists();
}
template <AssetKind K> bool fieldIsSet(const Asset<K>& a) {
    return a.exists();
}
template <class T> bool fieldIsSet(const std::vector<T>& v) {
    for (const T& x : v)
        if (!fieldIsSet(x)) return false;
    return !v.empty();
}

template <class M> struct NamesSomething : std::false_type {};
template <> struct NamesSomething<ObjectRef> : std::true_type {};
template <class T> struct NamesSomething<Ref<T>> : std::true_type {};
template <> struct NamesSomething<TemplateRef> : std::true_type {};
template <AssetKind K> struct NamesSomething<Asset<K>> : std::true_type {};
template <class M> struct NamesSomething<std::vector<M>> : NamesSomething<M> {};

} // namespace engine
