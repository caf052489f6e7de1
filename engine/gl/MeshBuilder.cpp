#include "engine/gl/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {
namespace {

using V = MeshData::Vertex;

std::uint32_t add(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return std::uint32_t(m.vertices.size() - 1);
}

// Adds a triangle wound to agree with its vertices' normals, whichever order it is given in.
void tri(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const V &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
    const Vec3 face = cross(vb.position - va.position, vc.position - va.position);
    // A negative dot product means the face points against its normals. For example (0,0,0),
    // (1,0,0), (0,0,1) with upward normals has a face of (0,-1,0), so b and c are swapped.
    if (dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// The corners must run round the outline, in either direction, because the split is along a-c.
void quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    tri(m, a, b, c);
    tri(m, a, c, d);
}

int clampSegments(int s) {
    return std::clamp(s, 3, 128);
}

// A disc of radius (rx, rz) at height y facing `up` (+1) or down (-1).
void cap(MeshData& m, float rx, float rz, float y, float up, int seg) {
    // A cap has its own rim vertices instead of sharing the side's, since their normals differ and
    // sharing would smooth away the hard edge.
    const std::uint32_t centre = add(m, {0, y, 0}, {0, up, 0}, {0.5f, 0.5f});
    std::uint32_t prev = 0;
    for (int i = 0; i <= seg; ++i) {
        const float a = 2 * kPi * float(i) / float(seg);
        const float c = std::cos(a), s = std::sin(a);
        const std::uint32_t v = add(m, {c * rx, y, s * rz}, {0, up, 0}, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        if (i > 0) tri(m, centre, prev, v);
        prev = v;
    }
}

// Rings of an ellipsoid from the bottom pole to the top; rings above the equator are lifted
// by `lift` and those below lowered by it (a capsule), the equator being doubled then.
void roundBody(MeshData& m, Vec3 r, int seg, float lift) {
    const int rings = std::max(2, seg / 2) * 2; // even, so there is an equator ring
    const std::uint32_t base = std::uint32_t(m.vertices.size());
    int rows = 0;
    for (int j = 0; j <= rings; ++j) {
        const float phi = kPi * float(j) / float(rings) - kPi * 0.5f; // -90 .. 90 degrees
        const int copies = (lift > 0 && j == rings / 2) ? 2 : 1;
        for (int k = 0; k < copies; ++k) {
            const float off = lift > 0 ? (j < rings / 2 || (j == rings / 2 && k == 0) ? -lift : lift) : 0.0f;
            for (int i = 0; i <= seg; ++i) {
                const float th = 2 * kPi * float(i) / float(seg);
                const Vec3 u{std::cos(phi) * std::cos(th), std::sin(phi), std::cos(phi) * std::sin(th)};
                const Vec3 p{u.x * r.x, u.y * r.y + off, u.z * r.z};
                const Vec3 n =
                    Vec3{u.x / std::max(r.x, 1e-6f), u.y / std::max(r.y, 1e-6f), u.z / std::max(r.z, 1e-6f)}
                        .normalized();
                add(m, p, n, {float(i) / float(seg), float(j) / float(rings)});
            }
            ++rows;
        }
    }
    const std::uint32_t w = std::uint32_t(seg + 1);
    for (int row = 0; row + 1 < rows; ++row)
        for (int i = 0; i < seg; ++i) {
            const std::uint32_t a = base + std::uint32_t(row) * w + std::uint32_t(i), b = a + 1,
                                c = a + w + 1, d = a + w;
            const bool degenerateBottom = row == 0, degenerateTop = row + 2 == rows;
            if (degenerateBottom)
                tri(m, a, c, d);
            else if (degenerateTop)
                tri(m, a, b, c);
            else
                quad(m, a, b, c, d);
        }
}

} // namespace

MeshData MeshBuilder::box(Vec3 s) {
    MeshData m;
    const Vec3 h = s * 0.5f;
    // Each face gets four vertices of its own, so normals stay flat and the edges sharp.
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Two axes across the face.
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 v = cross(n, u);
        std::uint32_t idx[4];
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            // The sum is a corner of the cube from -1 to 1, scaled by the half size. For size
            // (2,4,6) the first corner of the +x face is (1,-1,-1), which becomes (1,-2,-3).
            const Vec3 p = scale(n + u * su[k] + v * sv[k], h);
            idx[k] = add(m, p, n, {su[k] * 0.5f + 0.5f, sv[k] * 0.5f + 0.5f});
        }
        quad(m, idx[0], idx[1], idx[2], idx[3]);
    }
    return m;
}

MeshData MeshBuilder::sphere(Vec3 s, int segments) {
    MeshData m;
    // With no lift the equator is a single ring and the body is a plain ellipsoid.
    roundBody(m, s * 0.5f, clampSegments(segments), 0);
    return m;
}

MeshData MeshBuilder::cylinder(Vec3 s, int segments) {
    MeshData m;
    const int seg = clampSegments(segments);
    const float rx = s.x * 0.5f, rz = s.z * 0.5f, h = s.y * 0.5f;
    for (int i = 0; i <= seg; ++i) {
        const float a = 2 * kPi * float(i) / float(seg);
        const float c = std::cos(a), sn = std::sin(a);
        const Vec3 n = Vec3{c / std::max(rx, 1e-6f), 0, sn / std::max(rz, 1e-6f)}.normalized();
        add(m, {c * rx, -h, sn * rz}, n, {float(i) / float(seg), 0});
        add(m, {c * rx, h, sn * rz}, n, {float(i) / float(seg), 1});
    }
    for (int i = 0; i < seg; ++i) {
        // Columns are stored as bottom and top pairs: column i has its bottom at 2i and its top at
        // 2i + 1.
        const std::uint32_t a = std::uint32_t(2 * i);
        quad(m, a, a + 2, a + 3, a + 1);
    }
    cap(m, rx, rz, h, 1, seg);
    cap(m, rx, rz, -h, -1, seg);
    return m;
}

MeshData MeshBuilder::cone(Vec3 s, int segments) {
    MeshData m;
    const int seg = clampSegments(segments);
    const float rx = s.x * 0.5f, rz = s.z * 0.5f, h = s.y * 0.5f;
    // The upward part of the side normal is radius over height. With radius 1 and height 2 the
    // side runs along (-1,2) and the normal along (1,0.5), which are perpendicular. A height of 0
    // gives level normals instead of a division by zero.
    const float slope = s.y != 0 ? std::max(rx, rz) / s.y : 0;
    for (int i = 0; i <= seg; ++i) {
        const float a = 2 * kPi * float(i) / float(seg);
        const float c = std::cos(a), sn = std::sin(a);
        const Vec3 n = Vec3{c, slope, sn}.normalized();
        add(m, {c * rx, -h, sn * rz}, n, {float(i) / float(seg), 0});
        // The tip is repeated for each column, so each side keeps its own normal and u there.
        add(m, {0, h, 0}, n, {float(i) / float(seg), 1});
    }
    for (int i = 0; i < seg; ++i) {
        const std::uint32_t a = std::uint32_t(2 * i);
        tri(m, a, a + 2, a + 1);
    }
    cap(m, rx, rz, -h, -1, seg);
    return m;
}

MeshData MeshBuilder::capsule(Vec3 s, int segments) {
    MeshData m;
    const float r = std::min(s.x, s.z) * 0.5f;
    // Size (1,2,1) gives r = 0.5, half = 1 and a lift of 0.5. A height below the diameter is
    // raised to it, leaving no wall.
    const float half = std::max(s.y * 0.5f, r);
    roundBody(m, {s.x * 0.5f, r, s.z * 0.5f}, clampSegments(segments), half - r);
    return m;
}

// Lies at y = 0 facing up; the y size is ignored.
MeshData MeshBuilder::plane(Vec3 s) {
    MeshData m;
    const float hx = s.x * 0.5f, hz = s.z * 0.5f;
    const Vec3 up = Vec3::up();
    const std::uint32_t a = add(m, {-hx, 0, -hz}, up, {0, 0}), b = add(m, {hx, 0, -hz}, up, {1, 0});
    const std::uint32_t c = add(m, {hx, 0, hz}, up, {1, 1}), d = add(m, {-hx, 0, hz}, up, {0, 1});
    quad(m, a, b, c, d);
    return m;
}

MeshData MeshBuilder::terrain(const MeshRenderer& r) {
    MeshData m;
    const int n = std::clamp(r.segments, 2, 256);
    const Vec3 s = r.size;
    const float dx = s.x / float(n), dz = s.z / float(n);
    auto xAt = [&](int i) { return -s.x * 0.5f + dx * float(i); };
    auto zAt = [&](int j) { return -s.z * 0.5f + dz * float(j); };
    // Each height sampled once, on the grid and one step past its edges; a vertex's slope is
    // taken between its neighbours (five samples a vertex cost a mission's ground 5 ms a load).
    const int g = n + 3;
    std::vector<float> heights(std::size_t(g) * std::size_t(g));
    for (int j = -1; j <= n + 1; ++j)
        for (int i = -1; i <= n + 1; ++i)
            heights[std::size_t((j + 1) * g + i + 1)] = r.heightAt(xAt(i), zAt(j));
    auto height = [&](int i, int j) { return heights[std::size_t((j + 1) * g + i + 1)]; };
    auto slope = [](float rise, float run) { return run != 0 ? rise / run : 0.0f; };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float gx = slope(height(i + 1, j) - height(i - 1, j), xAt(i + 1) - xAt(i - 1));
            const float gz = slope(height(i, j + 1) - height(i, j - 1), zAt(j + 1) - zAt(j - 1));
            add(m, {xAt(i), height(i, j), zAt(j)}, Vec3{-gx, 1, -gz}.normalized(),
                {float(i) / float(n), float(j) / float(n)});
        }
    // Quads square by square, so a camera that sees a corner of the ground (the top view, the
    // radar) draws that corner, not all of it: about eight squares a side.
    const std::uint32_t w = std::uint32_t(n + 1);
    const int side = std::max(1, (n + 7) / 8);
    for (int cj = 0; cj < n; cj += side)
        for (int ci = 0; ci < n; ci += side) {
            const auto first = std::uint32_t(m.indices.size());
            Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            for (int j = cj; j < std::min(n, cj + side); ++j)
                for (int i = ci; i < std::min(n, ci + side); ++i) {
                    const std::uint32_t a = std::uint32_t(j) * w + std::uint32_t(i);
                    quad(m, a, a + 1, a + w + 1, a + w);
                    for (std::uint32_t v : {a, a + 1, a + w + 1, a + w}) {
                        const Vec3 p = m.vertices[v].position;
                        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
                    }
                }
            m.chunks.push_back({(lo + hi) * 0.5f, (hi - lo).length() * 0.5f, first,
                                std::uint32_t(m.indices.size()) - first});
        }
    return m;
}

MeshData MeshBuilder::build(const MeshRenderer& r) {
    switch (r.kind()) {
    case MeshKind::Box:
        return box(r.size);
    case MeshKind::Sphere:
        return sphere(r.size, r.segments);
    case MeshKind::Cylinder:
        return cylinder(r.size, r.segments);
    case MeshKind::Cone:
        return cone(r.size, r.segments);
    case MeshKind::Capsule:
        return capsule(r.size, r.segments);
    case MeshKind::Plane:
        return plane(r.size);
    case MeshKind::Terrain:
        return terrain(r);
    }
    return box(r.size);
}

} // namespace engine::gl
