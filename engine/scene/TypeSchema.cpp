#include "engine/scene/TypeSchema.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/ComponentType.h"

namespace engine {
namespace {

// A fresh instance has no object and every reference empty: no path is ever asked for.
struct NoPaths final : DumpContext {
    std::string pathOf(const SceneObject&) const override { return {}; }
};

// Float fields widen to doubles like 0.05000000074505806; a reader wants the 0.05 it wrote.
Value shortest(Value v) {
    if (v.kind() == Value::Kind::Float) {
        const double d = v.asNumber();
        const float f = float(d);
        if (double(f) != d) return v;
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, f);
        *res.ptr = '\0';
        return Value::number(std::strtod(buf, nullptr));
    }
    if (v.kind() == Value::Kind::Array)
        for (Value& x : v.items()) x = shortest(std::move(x));
    return v;
}

const char* argName(ArgKind a) {
    switch (a) {
    case ArgKind::None:
        return "none";
    case ArgKind::Float:
        return "number";
    case ArgKind::Int:
        return "integer";
    case ArgKind::Bool:
        return "boolean";
    case ArgKind::String:
        return "string";
    case ArgKind::Pointer:
        return "pointer event";
    }
    return "none";
}

} // namespace

Value typeSchema(const ComponentRegistry& registry) {
    std::vector<const ComponentType*> types = registry.all();
    std::sort(types.begin(), types.end(), [](auto* a, auto* b) { return a->name < b->name; });
    NoPaths ctx;
    Value comps = Value::array();
    for (const ComponentType* t : types) {
        std::unique_ptr<Component> fresh = t->create();
        Value fields = Value::array();
        for (auto& f : t->fields) {
            Value j = Value::object();
            j.set("name", Value::string(f->name));
            j.set("type", Value::string(f->typeName));
            j.set("default", shortest(f->write(*fresh, ctx)));
            if (f->range) {
                Value r = Value::array();
                r.push(Value::number(f->range->min));
                r.push(std::isinf(f->range->max) ? Value() : Value::number(f->range->max));
                j.set("range", std::move(r));
            }
            if (f->required) j.set("required", Value::boolean(true));
            if (!f->unit.empty()) j.set("unit", Value::string(f->unit));
            if (!f->about.empty()) j.set("description", Value::string(f->about));
            fields.push(std::move(j));
        }
        Value ops = Value::array();
        for (auto& o : t->ops) {
            Value j = Value::object();
            j.set("name", Value::string(o->name));
            j.set("argument", Value::string(argName(o->arg)));
            if (o->isRoutine) j.set("routine", Value::boolean(true));
            ops.push(std::move(j));
        }
        Value c = Value::object();
        c.set("name", Value::string(t->name));
        if (!t->about.empty()) c.set("description", Value::string(t->about));
        c.set("fields", std::move(fields));
        c.set("operations", std::move(ops));
        comps.push(std::move(c));
    }
    Value out = Value::object();
    out.set("components", std::move(comps));
    return out;
}

} // namespace engine
