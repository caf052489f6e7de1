// What the renderer draws, checked without a GL: the procedural meshes' geometry and the
// terrain's height function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/gl/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;
using engine::gl::MeshBuilder;
using engine::gl::MeshData;

namespace {

// Each call adds a fresh object named after its mesh, so two calls with "terrain" make two objects
// of one name. Tests therefore keep the returned reference instead of looking the object up. The
// world owns both object and component, so the reference must not outlive the engine.
MeshRenderer& renderer(Engine& e, const char* mesh, Vec3 size) {
    MeshRenderer& m = e.world().createObject(mesh).addComponent<MeshRenderer>();
    m.mesh = mesh;
    m.size = size;
    return m;
}

TEST(RenderMesh, ClosedShapesFillTheirBoxAndFaceOutward) {
    Engine e;
    // Three different sides, so a shape that swaps two axes fails the extent checks.
    const Vec3 size{2, 3, 1.5f};
    for (const char* kind : {"box", "sphere", "cylinder", "cone", "capsule"}) {
        SCOPED_TRACE(kind);
        MeshRenderer& r = renderer(e, kind, size);
        const MeshData m = MeshBuilder::build(r);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inside out, so the first vertex replaces both of them.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const auto& v : m.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
            EXPECT_NEAR(v.normal.length(), 1, 1e-3f);
        }
        EXPECT_NEAR(hi.x - lo.x, size.x, 1e-3f);
        EXPECT_NEAR(hi.y - lo.y, size.y, 1e-3f);
        EXPECT_NEAR(hi.z - lo.z, size.z, 1e-3f);
        // Every face of a convex shape looks away from its centre (so back faces can be culled).
        int outward = 0, faces = 0;
        // Indices are read three at a time; the multiple-of-three check above keeps i + 2 in
        // range.
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                       c = m.vertices[m.indices[i + 2]].position;
            // The winding order alone decides which way this normal points, and its length is
            // twice the triangle's area.
            const Vec3 n = cross(b - a, c - a);
            // A triangle without area has no direction to test, so it is left out of both counts.
            if (n.length() < 1e-6f) continue; // a pole's sliver
            ++faces;
            // The triangle's centroid, taken as a direction from the origin, stands for "outward";
            // this needs the origin to lie inside the shape.
            outward += dot(n, (a + b + c) / 3) > 0;
        }
        // Without this, a mesh made only of slivers would pass as 0 == 0.
        EXPECT_GT(faces, 0);
        EXPECT_EQ(outward, faces);
    }
}

TEST(RenderMesh, PlaneFacesUpAndRoundShapesFollowTheirSegments) {
    const MeshData p = MeshBuilder::plane({4, 0, 6});
    ASSERT_EQ(p.indices.size(), 6u);
    for (std::size_t i = 0; i < 6; i += 3) {
        const Vec3 a = p.vertices[p.indices[i]].position, b = p.vertices[p.indices[i + 1]].position,
                   c = p.vertices[p.indices[i + 2]].position;
        EXPECT_GT(cross(b - a, c - a).y, 0);
    }
    EXPECT_LT(MeshBuilder::sphere(Vec3::one(), 8).indices.size(),
              MeshBuilder::sphere(Vec3::one(), 32).indices.size());
    EXPECT_EQ(MeshBuilder::cylinder(Vec3::one(), 1).indices.size(),
              MeshBuilder::cylinder(Vec3::one(), 3).indices.size())
        << "fewer than three segments is a triangle still";
}

TEST(RenderMesh, TerrainRisesFromItsHeightFunctionAndStaysFlatInTheMiddle) {
    Engine e;
    MeshRenderer& t = renderer(e, "terrain", {200, 8, 200});
    t.segments = 40;
    t.terrainFlatRadius = 20;
    float lo = 1e9f, hi = -1e9f;
    // A step of 2.5 is exact in binary, so the loops land on both edges: 81 by 81 samples.
    for (float x = -100; x <= 100; x += 2.5f)
        for (float z = -100; z <= 100; z += 2.5f) {
            const float h = t.heightAt(x, z);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
            // Squares are compared to spare a root. The point (12.5, 15) gives 381.25, under 400,
            // and must be flat; (20, 0) gives 400 and is not held to it.
            if (x * x + z * z < 20 * 20) {
                EXPECT_EQ(h, 0) << x << "," << z;
            }
        }
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, 8);
    EXPECT_GT(hi, 2) << "hills, not a flat plain";

    const MeshData m = MeshBuilder::build(t);
    // 40 segments along a side need 41 rows of vertices, 1681 in all.
    EXPECT_EQ(m.vertices.size(), 41u * 41u);
    for (const auto& v : m.vertices) {
        ASSERT_NEAR(v.position.y, t.heightAt(v.position.x, v.position.z), 1e-4f);
        EXPECT_GT(v.normal.y, 0) << "a height field never overhangs";
    }

    // The same seed gives the same ground; another seed, other ground.
    MeshRenderer& same = renderer(e, "terrain", {200, 8, 200});
    same.terrainFlatRadius = 20;
    MeshRenderer& other = renderer(e, "terrain", {200, 8, 200});
    other.terrainSeed = 2;
    other.terrainFlatRadius = 20;
    // This point is about 69 units from the centre, well outside the flat radius of 20, where any
    // two seeds would agree on zero.
    EXPECT_EQ(same.heightAt(60, -35), t.heightAt(60, -35));
    EXPECT_NE(other.heightAt(60, -35), t.heightAt(60, -35));
    EXPECT_EQ(renderer(e, "box", Vec3::one()).heightAt(60, -35), 0);
}

TEST(RenderMesh, UnknownMeshNamesDrawAsBoxesWithAWarning) {
    Engine e;
    engine::LogCapture log;
    SceneObject& o = e.world().createObject("odd");
    // The object stays inactive until the bad name is set, so the component is first switched on
    // with "teapot" in place.
    o.setActive(false);
    MeshRenderer& m = o.addComponent<MeshRenderer>();
    m.mesh = "teapot";
    o.setActive(true);
    EXPECT_EQ(m.kind(), MeshKind::Box);
    EXPECT_TRUE(log.contains("unknown mesh \"teapot\""));
}

} // namespace
