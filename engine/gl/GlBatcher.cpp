#include "engine/gl/GlBatcher.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace engine::gl {
float maxScale(const Mat4& m) {
    auto len = [&](int c) { return Vec3{m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}.length(); };
    return std::max({len(0), len(1), len(2)});
}

namespace {

Vec3 turn(const Mat3& n, Vec3 v) {
    return {n.m[0] * v.x + n.m[3] * v.y + n.m[6] * v.z, n.m[1] * v.x + n.m[4] * v.y + n.m[7] * v.z,
            n.m[2] * v.x + n.m[5] * v.y + n.m[8] * v.z};
}

} // namespace

Mat3 normalMatrix(const Mat4& model) {
    const Vec3 a{model.m[0], model.m[1], model.m[2]}, b{model.m[4], model.m[5], model.m[6]},
        c{model.m[8], model.m[9], model.m[10]};
    const Vec3 x = cross(b, c), y = cross(c, a), z = cross(a, b);
    float det = dot(a, x);
    if (std::fabs(det) < 1e-12f) det = 1e-12f;
    const Vec3 cx = x / det, cy = y / det, cz = z / det;
    return {{cx.x, cx.y, cx.z, cy.x, cy.y, cy.z, cz.x, cz.y, cz.z}};
}

bool GlBatcher::Key::operator<(const Key& o) const {
    if (anchorIndex != o.anchorIndex) return anchorIndex < o.anchorIndex;
    if (anchorGeneration != o.anchorGeneration) return anchorGeneration < o.anchorGeneration;
    if (cellX != o.cellX) return cellX < o.cellX;
    if (cellZ != o.cellZ) return cellZ < o.cellZ;
    if (small != o.small) return small < o.small;
    return material < o.material;
}

std::size_t GlBatcher::KeyHash::operator()(const Key& k) const {
    // 64-bit whatever size_t is (the web build's is 32), folded at the end.
    std::uint64_t h = 1469598103934665603u;
    for (std::uint32_t v : {k.anchorIndex, k.anchorGeneration, std::uint32_t(k.cellX), std::uint32_t(k.cellZ),
                            k.material, std::uint32_t(k.small)})
        h = (h ^ v) * 1099511628211u;
    return std::size_t(h ^ (h >> 32));
}

GlBatcher::~GlBatcher() {
    for (auto& [k, g] : groups_) releaseMesh(g.mesh);
    for (auto& node : spare_) releaseMesh(node.mapped().mesh);
}

void GlBatcher::reserve(std::size_t objects, std::size_t groups, std::size_t parts) {
    if (motion_.size() < objects) motion_.resize(objects);
    fresh_.reserve(objects);
    entries_.reserve(objects);
    materials_.reserve(materials_.size() + 16);
    groups_.reserve(groups_.size() + groups);
    for (auto& node : spare_) releaseMesh(node.mapped().mesh);
    spare_.clear();
    spare_.reserve(groups);
    // Made now, so the groups of spawned models start from them.
    std::unordered_map<Key, Group, KeyHash> made;
    made.reserve(groups);
    for (std::size_t i = 0; i < groups; ++i) {
        Group& g = made[Key{std::uint32_t(i), 0, INT_MAX, INT_MAX, 0}];
        g.members.reserve(parts);
        g.mesh.chunks.reserve(parts);
    }
    while (!made.empty()) spare_.push_back(made.extract(made.begin()));
}

bool GlBatcher::moving(const Transform& t) {
    const ObjectId id = t.object().id();
    if (id.index >= motion_.size()) motion_.resize(std::max<std::size_t>(id.index + 1, motion_.size() * 2));
    Motion& m = motion_[id.index];
    if (m.generation != id.generation || m.seen != frame_) {
        const Vec3 p = t.localPosition(), s = t.localScale();
        const Quat q = t.localRotation();
        if (m.generation != id.generation) {
            m.generation = id.generation;
            m.movedAt = LONG_MIN / 2;
            fresh_.push_back(id.index);
        } else {
            ++known_;
            if (!p.exactlyEquals(m.position) || !s.exactlyEquals(m.scale) || !(q == m.rotation))
                m.movedAt = frame_;
        }
        m.seen = frame_;
        m.position = p;
        m.scale = s;
        m.rotation = q;
    }
    return frame_ - m.movedAt < kMovingFrames;
}

const Transform* GlBatcher::anchorOf(const MeshRenderer& r) {
    // Every transform on the way up is looked at, so each one's motion is known from the
    // frame it is first seen.
    const Transform* anchor = nullptr;
    for (const Transform* t = &r.transform(); t; t = t->parent())
        if (moving(*t) && !anchor) anchor = t;
    return anchor;
}

std::uint32_t GlBatcher::materialOf(const MeshRenderer& r) {
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        const Material& m = materials_[i];
        if (m.texture == r.texture.name && m.emission == r.emission && m.castShadows == r.castShadows &&
            m.receiveShadows == r.receiveShadows)
            return std::uint32_t(i);
    }
    materials_.push_back({r.texture.name, r.emission, r.castShadows, r.receiveShadows});
    return std::uint32_t(materials_.size() - 1);
}

bool GlBatcher::Shape::operator==(const Shape& o) const {
    return object == o.object && kind == o.kind && size.exactlyEquals(o.size) &&
           color.exactlyEquals(o.color) && tiling == o.tiling && segments == o.segments && seed == o.seed &&
           frequency == o.frequency && flat == o.flat;
}

GlBatcher::Shape GlBatcher::shapeOf(const MeshRenderer& r) {
    return {r.object().id(),    r.kind(),           r.size, r.color, r.tiling, r.segments, r.terrainSeed,
            r.terrainFrequency, r.terrainFlatRadius};
}

void GlBatcher::update(const std::vector<MeshRenderer*>& renderers, GlMeshCache& meshes,
                       std::vector<Draw>& out) {
    ++frame_;
    out.clear();
    entries_.clear();
    fresh_.clear();
    known_ = 0;
    for (MeshRenderer* r : renderers)
        if (r->enabled()) entries_.push_back({{}, std::uint32_t(entries_.size()), r, anchorOf(*r)});
    // What a scene load brings (more new transforms than known ones) is still from its first
    // frame; what is spawned later is taken to move until it has kept still, so a launch
    // does not bake the scenery around the gun once with the rocket and again without it.
    if (!fresh_.empty() && fresh_.size() <= known_) {
        for (std::uint32_t i : fresh_) motion_[i].movedAt = frame_;
        for (Entry& e : entries_) e.anchor = anchorOf(*e.renderer);
    }
    for (Entry& e : entries_) {
        MeshRenderer* r = e.renderer;
        const Transform* anchor = e.anchor;
        Key key{0, 0, 0, 0, materialOf(*r)};
        if (anchor) {
            key.anchorIndex = anchor->object().id().index;
            key.anchorGeneration = anchor->object().id().generation;
        } else {
            Vec3 c;
            float radius;
            r->worldBounds(c, radius);
            if (radius > kCell) {
                // Larger than a cell (the ground): alone, under its own name.
                key.anchorIndex = r->object().id().index;
                key.anchorGeneration = r->object().id().generation;
                key.cellX = INT_MIN;
            } else {
                // Centred on the origin, where the missions put the gun.
                key.cellX = std::int32_t(std::floor(c.x / kCell + 0.5f));
                key.cellZ = std::int32_t(std::floor(c.z / kCell + 0.5f));
                key.small = radius < kSmallProp;
            }
        }
        e.key = key;
    }
    // Not std::stable_sort, which takes a buffer from the heap on every call.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key < b.key || (a.key == b.key && a.order < b.order);
    });

    for (std::size_t a = 0, b; a < entries_.size(); a = b) {
        for (b = a + 1; b < entries_.size() && entries_[b].key == entries_[a].key; ++b) {
        }
        const Entry& first = entries_[a];
        if (b - a == 1) {
            const MeshRenderer& r = *first.renderer;
            Draw d{&meshes.get(r), &r, false, r.transform().localToWorld(), {}, {}, 0, false};
            d.normal = normalMatrix(d.model);
            r.worldBounds(d.centre, d.radius);
            out.push_back(d);
            continue;
        }
        auto found = groups_.find(first.key);
        if (found == groups_.end()) {
            if (spare_.empty()) {
                found = groups_.try_emplace(first.key).first;
            } else {
                auto node = std::move(spare_.back());
                spare_.pop_back();
                node.key() = first.key;
                node.mapped().members.clear(); // baked afresh
                found = groups_.insert(std::move(node)).position;
            }
        }
        Group& g = found->second;
        g.seen = frame_;
        shapes_.clear();
        for (std::size_t i = a; i < b; ++i) shapes_.push_back(shapeOf(*entries_[i].renderer));
        if (shapes_ != g.members) {
            bake(g, &entries_[a], &entries_[b - 1] + 1, meshes);
            g.members = shapes_;
        }
        Draw d{&g.mesh, first.renderer, true, first.anchor ? first.anchor->localToWorld() : Mat4{}, {}, {},
               0,       first.key.small};
        d.normal = normalMatrix(d.model);
        d.centre = d.model.transformPoint(g.centre);
        d.radius = g.radius * maxScale(d.model);
        out.push_back(d);
    }
    for (auto it = groups_.begin(); it != groups_.end();)
        if (it->second.seen != frame_) {
            auto next = std::next(it);
            if (spare_.size() < spare_.capacity())
                spare_.push_back(groups_.extract(it));
            else {
                releaseMesh(it->second.mesh);
                groups_.erase(it);
            }
            it = next;
        } else {
            ++it;
        }
}

void GlBatcher::bake(Group& g, const Entry* first, const Entry* last, GlMeshCache& meshes) {
    ++bakes_;
    vertices_.clear();
    indices_.clear();
    centres_.clear();
    radii_.clear();
    pieces_.clear();
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const Entry* e = first; e != last; ++e) {
        const MeshRenderer& r = *e->renderer;
        // Placed in the anchor's space: the local matrices on the way up to it, multiplied in
        // the order the transforms multiply them (the world matrix itself for world groups).
        Mat4 place;
        if (!e->anchor) {
            place = r.transform().localToWorld();
        } else {
            for (const Transform* t = &r.transform(); t != e->anchor; t = t->parent())
                place = Mat4::trs(t->localPosition(), t->localRotation(), t->localScale()) * place;
        }
        const Mat3 n = normalMatrix(place);
        const MeshData& data = meshes.data(r);
        const auto base = std::uint32_t(vertices_.size());
        for (const MeshData::Vertex& v : data.vertices)
            vertices_.push_back({{place.transformPoint(v.position),
                                  turn(n, v.normal),
                                  {v.uv.x * r.tiling.x, v.uv.y * r.tiling.y}},
                                 r.color});
        for (std::uint32_t i : data.indices) indices_.push_back(base + i);
        const Vec3 c = place.transformPoint(r.localCentre());
        const float rad = r.localHalfExtents().length() * maxScale(place);
        centres_.push_back(c);
        radii_.push_back(rad);
        pieces_.push_back({c, rad, std::uint32_t(indices_.size() - data.indices.size()),
                           std::uint32_t(data.indices.size())});
        lo = {std::min(lo.x, c.x - rad), std::min(lo.y, c.y - rad), std::min(lo.z, c.z - rad)};
        hi = {std::max(hi.x, c.x + rad), std::max(hi.y, c.y + rad), std::max(hi.z, c.z + rad)};
    }
    g.centre = (lo + hi) * 0.5f;
    g.radius = 0;
    for (std::size_t i = 0; i < centres_.size(); ++i)
        g.radius = std::max(g.radius, (centres_[i] - g.centre).length() + radii_[i]);

    fillMesh(g.mesh, vertices_.data(), vertices_.size(), GLsizei(sizeof(BakedVertex)),
             offsetof(BakedVertex, color), indices_);
    // Each part a piece, so a view that sees a corner of the group can draw that corner.
    g.mesh.chunks.assign(pieces_.begin(), pieces_.end());
}

} // namespace engine::gl
