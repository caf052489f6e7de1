#include "engine/scene/StateDigest.h"

#include <cstring>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"

namespace engine {
namespace {

struct Paths final : DumpContext {
    const World& world;
    explicit Paths(const World& w) : world(w) {}
    std::string pathOf(const SceneObject& o) const override { return world.pathOf(o); }
};

void hex(std::string& out, std::uint64_t bits) {
    char buf[16];
    for (int i = 15; i >= 0; --i, bits >>= 4) buf[i] = "0123456789abcdef"[bits & 15];
    out.append(buf, 16);
}

void bitsOf(std::string& out, double d) {
    std::uint64_t bits; // std::bit_cast is not in the browser build's library
    std::memcpy(&bits, &d, sizeof bits);
    hex(out, bits);
}

void bitsOf(std::string& out, Vec3 v) {
    bitsOf(out, double(v.x));
    out += ' ';
    bitsOf(out, double(v.y));
    out += ' ';
    bitsOf(out, double(v.z));
}

void text(std::string& out, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        out += "null";
        return;
    case Value::Kind::Bool:
        out += v.asBool() ? "true" : "false";
        return;
    case Value::Kind::Int:
        out += std::to_string(v.asInt());
        return;
    case Value::Kind::Float:
        bitsOf(out, v.asNumber());
        return;
    case Value::Kind::String:
        out += '"';
        for (char c : v.asString()) { // one item a line
            if (c == '\n' || c == '\t' || c == '\\') out += '\\';
            out += c == '\n' ? 'n' : c == '\t' ? 't' : c;
        }
        out += '"';
        return;
    case Value::Kind::Array:
        out += '[';
        for (const Value& x : v.items()) {
            text(out, x);
            out += ' ';
        }
        out += ']';
        return;
    case Value::Kind::Object:
        out += '{';
        for (const auto& [k, x] : v.members()) {
            out += k;
            out += '=';
            text(out, x);
            out += ' ';
        }
        out += '}';
        return;
    }
}

} // namespace

void visitState(Engine& e, const DigestVisitor& visit, bool paths) {
    std::string v;
    const Clock& clock = e.clock();
    v = std::to_string(clock.frame()) + ' ';
    bitsOf(v, clock.nowPrecise());
    v += ' ';
    bitsOf(v, double(clock.scale()));
    v += ' ';
    bitsOf(v, clock.realTime());
    visit("clock", "frame gameTime timeScale realTime", v);
    v.clear();
    for (std::uint64_t s : e.random().state()) {
        hex(v, s);
        v += ' ';
    }
    visit("random", "state", v);

    const World& world = e.world();
    const Paths refs(world);
    for (const SceneObject* o : world.objects()) {
        if (o->destroyed() || o->building()) continue;
        const std::string path = paths ? world.pathOf(*o) : o->name();
        const Transform& t = o->transform();
        v = o->tag() + (o->activeSelf() ? " active" : " inactive");
        visit(path, "tag active", v);
        v.clear();
        bitsOf(v, t.localPosition());
        visit(path, "localPosition", v);
        v.clear();
        const Quat q = t.localRotation();
        bitsOf(v, Vec3{q.x, q.y, q.z});
        v += ' ';
        bitsOf(v, double(q.w));
        visit(path, "localRotation", v);
        v.clear();
        bitsOf(v, t.localScale());
        visit(path, "localScale", v);
        for (const auto& c : o->components()) {
            const ComponentType& type = c->type();
            visit(path, type.name + ".enabled", c->enabled() ? "true" : "false");
            for (const auto& f : type.fields) {
                v.clear();
                text(v, f->write(*c, refs));
                visit(path, type.name + '.' + f->name, v);
            }
        }
    }
}

std::uint64_t stateHash(Engine& e) {
    // Eight bytes a step (read as little-endian on every host), then the rest one by one.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    };
    auto feed = [&mix](std::string_view s) {
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            unsigned char b[8];
            std::memcpy(b, s.data() + i, 8);
            std::uint64_t w = 0;
            for (int k = 7; k >= 0; --k) w = w << 8 | b[k];
            mix(w);
        }
        for (; i < s.size(); ++i) mix(static_cast<unsigned char>(s[i]));
        mix(0x100); // a separator no byte is
    };
    visitState(
        e,
        [&](std::string_view where, std::string_view what, std::string_view value) {
            feed(where);
            feed(what);
            feed(value);
        },
        false);
    return h;
}

std::string stateLines(Engine& e) {
    std::string out;
    visitState(
        e,
        [&out](std::string_view where, std::string_view what, std::string_view value) {
            out.append(where).append("\t").append(what).append("\t").append(value).append("\n");
        },
        true);
    return out;
}

} // namespace engine
