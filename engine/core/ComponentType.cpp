#include "engine/core/ComponentType.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/scene/SceneManager.h"

namespace engine {

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

// Takes ownership of a finished description and files it under both its name and its class key.
// Both are checked before anything is stored.
const ComponentType& ComponentRegistry::add(std::unique_ptr<ComponentType> type, std::uint32_t classKey) {
    if (find(type->name) || findClass(classKey)) {
        // Two classes under one name would make scene data ambiguous; stop at start-up.
        std::fprintf(stderr, "component type \"%s\" registered twice\n", type->name.c_str());
        std::abort();
    }
    // Class keys index this table directly, so the gaps are filled with null, which findClass
    // reports as unregistered. With an empty table, key 5 grows it to six slots and leaves 0 to 4
    // null.
    if (classKey >= byClass_.size()) byClass_.resize(classKey + 1, nullptr);
    // The raw pointer is taken before the move below empties `type`. It stays valid when types_
    // grows, since only the owning pointers are relocated, not the descriptions.
    byClass_[classKey] = type.get();
    types_.push_back(std::move(type));
    return *types_.back();
}

std::vector<const ComponentType*> ComponentRegistry::all() const {
    std::vector<const ComponentType*> out;
    for (auto& t : types_) out.push_back(t.get());
    return out;
}

namespace {
std::string formatBound(double d) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros, so 5000 prints as 5000 and 0.5 as
    // 0.5.
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// Searches depth first and returns the first number beyond the bounds, which are themselves
// allowed. With a range of 0 to 5000, [10, 6000, -1] yields 6000. The result points into `v`, so
// it lives only as long as `v` does. Values that are neither numbers nor arrays pass, leaving a
// wrong kind to be reported by the field's reader.
const Value* firstOutside(const Value& v, const FieldRange& r) {
    if (v.isNumber()) return v.asNumber() < r.min || v.asNumber() > r.max ? &v : nullptr;
    if (v.kind() == Value::Kind::Array)
        for (const Value& x : v.items())
            if (const Value* bad = firstOutside(x, r)) return bad;
    return nullptr;
}
} // namespace

std::string FieldInfo::checkRange(const Value& v) const {
    if (!range) return {};
    const Value* bad = firstOutside(v, *range);
    if (!bad) return {};
    const std::string u = unit.empty() ? "" : " " + unit;
    // A range made by atLeast has an infinite maximum, so only the lower bound can have failed.
    // With a minimum of 0 and unit N, -3 gives "-3 is below the least value 0 N".
    if (std::isinf(range->max))
        return formatBound(bad->asNumber()) + " is below the least value " + formatBound(range->min) + u;
    return formatBound(bad->asNumber()) + " is outside the range " + formatBound(range->min) + " to " +
           formatBound(range->max) + u;
}

void ComponentType::index() {
    for (auto& op : ops) opIndex_.emplace(op->name, op.get());
    for (auto& f : fields) anyRequired = anyRequired || f->required;
}

const FieldInfo* ComponentType::field(std::string_view n) const {
    for (auto& f : fields)
        if (f->name == n) return f.get();
    return nullptr;
}

const OpInfo* ComponentType::op(std::string_view n) const {
    auto it = opIndex_.find(n);
    return it == opIndex_.end() ? nullptr : it->second;
}

namespace detail {

// `out` must be the first of `n` adjacent floats; callers pass the x member of a vector or
// rotation.
std::string readFloats(const Value& v, float* out, int n) {
    if (v.kind() != Value::Kind::Array || int(v.items().size()) != n)
        return "expected an array of " + std::to_string(n) + " numbers";
    for (int i = 0; i < n; ++i) {
        const Value& x = v.items()[i];
        // The limit sits just under the largest float, so the narrowing below cannot overflow to
        // infinity.
        if (!x.isNumber() || !std::isfinite(x.asNumber()) || std::fabs(x.asNumber()) > 3.4e38)
            return "expected an array of " + std::to_string(n) + " numbers";
        out[i] = float(x.asNumber());
    }
    return {};
}

Value writeFloats(const float* in, int n) {
    Value a = Value::array();
    for (int i = 0; i < n; ++i) a.push(Value::number(in[i]));
    return a;
}

std::string readObjectPath(const Value& v, std::string& path, bool& isNull) {
    isNull = v.isNull();
    if (isNull) return {};
    // An empty path is refused; null is the way to say that a reference points at nothing.
    if (v.kind() != Value::Kind::String || v.asString().empty())
        return "expected an object path or null, got " + std::string(v.kindName());
    path = v.asString();
    return {};
}

// Yields 0 when the argument holds another kind, which is how operations come to receive a zero
// value on a mismatch. argString and argPointer follow the same rule with an empty string and a
// default event.
double argNumber(const OpArg& a) {
    if (auto* d = std::get_if<double>(&a)) return *d;
    return 0;
}
std::string argString(const OpArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
}
PointerEvent argPointer(const OpArg& a) {
    if (auto* p = std::get_if<PointerEvent>(&a)) return *p;
    return {};
}

} // namespace detail

std::string FieldTraits<Quat>::read(const Value& v, Quat& out, LoadContext&) {
    if (v.kind() == Value::Kind::Object) {
        const Value* e = v.find("euler");
        if (!e || v.members().size() != 1) return "expected [x, y, z, w] or {\"euler\": [x, y, z]}";
        Vec3 deg;
        if (auto err = detail::readFloats(*e, &deg.x, 3); !err.empty()) return "euler: " + err;
        out = Quat::euler(deg);
        return {};
    }
    if (auto err = detail::readFloats(v, &out.x, 4); !err.empty())
        return "expected [x, y, z, w] or {\"euler\": [x, y, z]}";
    if (dot(out, out) < 1e-12f) return "a rotation must not be all zeros";
    out = out.normalized();
    return {};
}

namespace {

std::string readArg(const Value& a, ArgKind kind, OpArg& out) {
    switch (kind) {
    case ArgKind::None:
    case ArgKind::Pointer:
        if (!a.isNull()) return "this operation takes no argument";
        return {};
    case ArgKind::Float:
    case ArgKind::Int:
    case ArgKind::Bool:
        if (a.kind() == Value::Kind::Bool) {
            out = a.asBool() ? 1.0 : 0.0;
            return {};
        }
        if (!a.isNumber()) return "this operation takes a number";
        if (kind == ArgKind::Int && a.kind() != Value::Kind::Int) return "this operation takes an integer";
        out = a.asNumber();
        return {};
    case ArgKind::String:
        if (a.kind() != Value::Kind::String) return "this operation takes a string";
        out = a.asString();
        return {};
    }
    return {};
}

} // namespace

std::string FieldTraits<UiEvent>::read(const Value& v, UiEvent& out, LoadContext& ctx) {
    if (v.kind() != Value::Kind::Array) return "expected an array of bindings";
    out.bound.assign(v.items().size(), {});
    for (std::size_t i = 0; i < v.items().size(); ++i) {
        const Value& b = v.items()[i];
        std::string at = "binding " + std::to_string(i) + ": ";
        if (b.kind() != Value::Kind::Object) return at + "expected {\"target\", \"component\", \"op\"}";
        for (auto& [k, _] : b.members())
            if (k != "target" && k != "component" && k != "op" && k != "arg")
                return at + "unknown key \"" + k + "\"";
        const Value* target = b.find("target");
        const Value* comp = b.find("component");
        const Value* op = b.find("op");
        if (!target || target->kind() != Value::Kind::String) return at + "\"target\" must be an object path";
        if (!comp || comp->kind() != Value::Kind::String)
            return at + "\"component\" must be a component type";
        if (!op || op->kind() != Value::Kind::String) return at + "\"op\" must be an operation name";
        BoundCall& call = out.bound[i];
        call.type = ctx.components().find(comp->asString());
        if (!call.type) return at + "unknown component type \"" + comp->asString() + "\"";
        call.op = call.type->op(op->asString());
        if (!call.op) return at + "unknown operation \"" + op->asString() + "\" on " + comp->asString();
        static const Value none;
        const Value* arg = b.find("arg");
        if (auto err = readArg(arg ? *arg : none, call.op->arg, call.arg); !err.empty())
            return at + "\"" + op->asString() + "\": " + err;
        BoundCall* slot = &call;
        std::string path = target->asString();
        ctx.deferObject(path, [slot, path, at](SceneObject* o) -> std::string {
            if (!o->getComponent(*slot->type))
                return at + "object \"" + path + "\" has no " + slot->type->name + " component";
            slot->target = o;
            return {};
        });
    }
    return {};
}

Value FieldTraits<UiEvent>::write(const UiEvent& e, const DumpContext& ctx) {
    Value a = Value::array();
    for (const BoundCall& b : e.bound) {
        Value o = Value::object();
        o.set("target", b.target.exists() ? Value::string(ctx.pathOf(*b.target)) : Value());
        o.set("component", Value::string(b.type ? b.type->name : ""));
        o.set("op", Value::string(b.op ? b.op->name : ""));
        // An empty argument writes no "arg" key. A boolean was stored as a double when read, so
        // true is written as the number 1.
        if (auto* d = std::get_if<double>(&b.arg)) o.set("arg", Value::number(*d));
        if (auto* s = std::get_if<std::string>(&b.arg)) o.set("arg", Value::string(*s));
        a.push(std::move(o));
    }
    return a;
}

std::string BoundCall::describe() const {
    return (type ? type->name : std::string("?")) + "." + (op ? op->name : std::string("?"));
}

namespace {
// The listeners of the events being run, one stack for every event (an event a listener fires
// puts its own above and takes them off again), made before the first frame: a click reaches no heap.
std::vector<std::shared_ptr<const UiEvent::Listener>> runningListeners = [] {
    std::vector<std::shared_ptr<const UiEvent::Listener>> v;
    v.reserve(64);
    return v;
}();
} // namespace

void UiEvent::invoke(const OpArg& eventArg) const {
    for (const BoundCall& b : bound) {
        SceneObject* o = b.target.get();
        if (!o || !b.op) continue; // the target is gone: a binding to nothing does nothing
        Component* c = o->getComponent(*b.type);
        if (!c) continue;
        b.op->invoke(*c, std::holds_alternative<std::monostate>(b.arg) ? eventArg : b.arg);
    }
    // A listener may add or remove listeners; run those present when the event fired.
    auto& running = runningListeners;
    const std::size_t first = running.size();
    running.insert(running.end(), listeners_.begin(), listeners_.end());
    const std::size_t end = running.size();
    for (std::size_t i = first; i < end; ++i) (*running[i])(eventArg);
    running.resize(first);
}

namespace {

// Field access between frames: every object already exists, so references resolve at once.
class LiveContext final : public LoadContext, public DumpContext {
public:
    explicit LiveContext(World& w) : world_(w) {}
    // Calls `apply` before returning. Since this method returns nothing, a failure is kept in
    // error_, which setField checks after the reader finishes.
    void deferObject(std::string path, std::function<std::string(SceneObject*)> apply) override {
        SceneObject* o = world_.findByPath(path);
        if (!o) {
            error_ = "no object at \"" + path + "\"";
            return;
        }
        if (auto err = apply(o); !err.empty()) error_ = err;
    }
    std::string loadTemplate(const std::string& name, TemplateRef& out) override {
        return world_.engine().scenes().templates().get(name, out);
    }
    std::string checkAsset(AssetKind kind, const std::string& name) override {
        return world_.engine().scenes().templates().assets().checkAsset(kind, name);
    }
    const ComponentRegistry& components() const override { return world_.engine().components(); }
    std::string pathOf(const SceneObject& o) const override { return world_.pathOf(o); }
    const std::string& error() const { return error_; }

private:
    World& world_;
    std::string error_;
};

// The names must match those returned by FieldTraits for vectors and rotations. Zero means the
// type is not one of them, and callers use it as a false condition.
int vectorSize(const std::string& typeName) {
    if (typeName == "2-vector") return 2;
    if (typeName == "3-vector") return 3;
    if (typeName == "rotation") return 4;
    return 0;
}

std::optional<double> number(std::string_view s) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed, so "1.5x" is refused rather than read as 1.5. Empty text, a
    // leading space and a leading plus sign fail too.
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

std::optional<Value> getField(const Component& c, std::string_view field) {
    const FieldInfo* f = c.type().field(field);
    if (!f) return std::nullopt;
    LiveContext ctx(c.object().world());
    return f->write(c, ctx);
}

std::string setField(Component& c, std::string_view field, const Value& v) {
    const FieldInfo* f = c.type().field(field);
    if (!f) return c.type().name + " has no field \"" + std::string(field) + "\"";
    // The component does not guard against its absence: emptying it now would crash it later.
    if (f->required && (v.isNull() || (v.kind() == Value::Kind::Array && v.items().empty())))
        return std::string(field) + ": required: it cannot be emptied";
    LiveContext ctx(c.object().world());
    if (auto err = f->read(c, v, ctx); !err.empty()) return std::string(field) + ": " + err;
    if (!ctx.error().empty()) return std::string(field) + ": " + ctx.error();
    return {};
}

std::optional<std::string> getFieldText(const Component& c, std::string_view field) {
    const FieldInfo* f = c.type().field(field);
    if (!f) return std::nullopt;
    // The field was found above, so the optional holds a value here.
    const Value v = *getField(c, field);
    const std::string& t = f->typeName;
    if (t == "boolean") return std::string(v.asBool() ? "true" : "false");
    if (t == "integer") return std::to_string(v.asInt());
    if (t == "number") return formatScriptNumber(v.asNumber());
    if (t == "string") return v.asString();
    if (vectorSize(t)) {
        std::string out;
        for (const Value& x : v.items()) out += (out.empty() ? "" : " ") + formatScriptNumber(x.asNumber());
        return out;
    }
    return std::nullopt;
}

// Only parses the text into a value of the field's kind, then leaves storing to setField, so range
// and type checks are the same as for scene data.
std::string setFieldText(Component& c, std::string_view field, std::string_view text) {
    const FieldInfo* f = c.type().field(field);
    if (!f) return c.type().name + " has no field \"" + std::string(field) + "\"";
    const std::string& t = f->typeName;
    const std::string bad = std::string(field) + ": \"" + std::string(text) + "\" is not a " + t;
    Value v;
    if (t == "boolean") {
        if (text != "true" && text != "false") return bad;
        v = Value::boolean(text == "true");
    } else if (t == "integer") {
        long long i = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
        if (ec != std::errc() || ptr != text.data() + text.size()) return bad;
        // Parsed as a long long; the integer field's reader refuses what does not fit an int.
        v = Value::integer(i);
    } else if (t == "number") {
        auto d = number(text);
        if (!d) return bad;
        v = Value::number(*d);
    } else if (t == "string") {
        v = Value::string(std::string(text));
    } else if (int n = vectorSize(t)) {
        v = Value::array();
        std::size_t pos = 0;
        // Splits on runs of spaces. For "1  2 3" it reads 1 up to position 1, skips to position 3
        // for 2, then takes 3 from position 5. Trailing spaces end the loop without adding a
        // number.
        while (pos < text.size()) {
            while (pos < text.size() && text[pos] == ' ') ++pos;
            if (pos == text.size()) break;
            std::size_t end = text.find(' ', pos);
            if (end == std::string_view::npos) end = text.size();
            auto d = number(text.substr(pos, end - pos));
            if (!d) return bad;
            v.push(Value::number(*d));
            pos = end;
        }
        // A rotation therefore needs all four of its numbers as text; the euler form is available
        // only through setField.
        if (int(v.items().size()) != n) return bad;
    } else {
        return std::string(field) + ": a " + t + " is not edited as text";
    }
    return setField(c, field, v);
}

} // namespace engine
