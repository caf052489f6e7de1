#include "engine/scene/TypeSchema.h"

#include <algorithm>
#include <cctype>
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
        // A double that is not exactly a float did not come from widening one, so it keeps its
        // full precision.
        if (double(f) != d) return v;
        char buf[32];
        // For a float, to_chars gives the fewest digits that read back as the same float: 0.05f
        // gives "0.05", which strtod then reads as the double 0.05. It writes no terminator, hence
        // the line after it.
        auto res = std::to_chars(buf, buf + sizeof buf, f);
        *res.ptr = '\0';
        return Value::number(std::strtod(buf, nullptr));
    }
    // Vectors and the like arrive as arrays, so their elements are shortened in place, nested ones
    // too.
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

std::string str(const Value* v) {
    return v && v->kind() == Value::Kind::String ? v->asString() : std::string();
}

// Table cells hold one line; a bar would end the cell.
std::string cell(std::string s) {
    std::string out;
    for (char ch : s) {
        if (ch == '|') out += '\\';
        out += ch == '\n' ? ' ' : ch;
    }
    return out;
}

std::string rangeText(const Value* r) {
    if (!r) return {};
    const Value& lo = r->items()[0];
    const Value& hi = r->items()[1];
    if (hi.isNull()) return valueLine(lo) + " or more";
    return valueLine(lo) + " to " + valueLine(hi);
}

std::string defaultText(const Value& v) {
    if (v.isNull()) return "none";
    return "`" + cell(valueLine(v)) + "`";
}

// GitHub's heading anchors: lower case, spaces to dashes, other punctuation dropped.
std::string anchor(const std::string& name) {
    std::string out;
    for (char ch : name)
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-')
            out += char(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace

std::string valueLine(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        return "null";
    case Value::Kind::Bool:
        return v.asBool() ? "true" : "false";
    case Value::Kind::Int:
        return std::to_string(v.asInt());
    case Value::Kind::Float: {
        const double d = v.asNumber();
        if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(std::int64_t(d));
        char buf[32];
        // A float field's value as it was written (0.18, not 0.18000000715255737).
        const float f = float(d);
        auto res = double(f) == d ? std::to_chars(buf, buf + sizeof buf, f)
                                  : std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, res.ptr);
    }
    case Value::Kind::String: {
        std::string out = "\"";
        for (char ch : v.asString())
            out += ch == '"' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
        return out + "\"";
    }
    case Value::Kind::Array: {
        std::string out = "[";
        for (std::size_t i = 0; i < v.items().size(); ++i) out += (i ? ", " : "") + valueLine(v.items()[i]);
        return out + "]";
    }
    case Value::Kind::Object: {
        std::string out = "{";
        bool first = true;
        for (const auto& [k, x] : v.members()) {
            out += (first ? "\"" : ", \"") + k + "\": " + valueLine(x);
            first = false;
        }
        return out + "}";
    }
    }
    return {};
}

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

std::string typeSchemaMarkdown(const ComponentRegistry& registry) {
    const Value schema = typeSchema(registry);
    const auto& comps = schema.find("components")->items();
    std::string out =
        "# Components\n\n"
        "Every component a scene can hold: what it is, the fields scene data sets (type, default "
        "of a fresh\ncomponent, range, unit, what it does) and the operations that UI bindings, "
        "delayed calls, timed\nroutines and messages reach by name. Written by `build/salvo "
        "--types=md > docs/COMPONENTS.md`;\nctest fails when it differs from what the build "
        "prints.\n\n";
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const std::string name = str(comps[i].find("name"));
        out += (i ? " · " : "") + ("[" + name + "](#" + anchor(name) + ")");
    }
    out += "\n";
    for (const Value& c : comps) {
        out += "\n## " + str(c.find("name")) + "\n\n";
        if (std::string about = str(c.find("description")); !about.empty()) {
            about[0] = char(std::toupper(static_cast<unsigned char>(about[0])));
            out += cell(about) + ".\n\n";
        }
        const auto& fields = c.find("fields")->items();
        if (fields.empty()) {
            out += "No fields.\n";
        } else {
            out += "| Field | Type | Default | Range | Unit | Description |\n"
                   "|---|---|---|---|---|---|\n";
            for (const Value& f : fields) {
                const Value* required = f.find("required");
                out += "| `" + str(f.find("name")) + "` | " + str(f.find("type")) +
                       (required && required->asBool() ? ", required" : "") + " | " +
                       defaultText(*f.find("default")) + " | " + rangeText(f.find("range")) + " | " +
                       cell(str(f.find("unit"))) + " | " + cell(str(f.find("description"))) + " |\n";
            }
        }
        const auto& ops = c.find("operations")->items();
        if (!ops.empty()) {
            out += "\nOperations: ";
            for (std::size_t i = 0; i < ops.size(); ++i) {
                const Value* routine = ops[i].find("routine");
                const std::string arg = str(ops[i].find("argument"));
                out += (i ? ", `" : "`") + str(ops[i].find("name")) + "`" +
                       (arg == "none" ? "" : " (" + arg + ")") +
                       (routine && routine->asBool() ? " (timed routine)" : "");
            }
            out += ".\n";
        }
    }
    return out;
}

} // namespace engine
