#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "tests/engine/TestComponents.h"

using namespace engine;

namespace {

// The stringised first argument puts the checked expression in the failure message. It is needed
// because the failing line gtest reports is the one inside expectNear, not the caller's.
#define EXPECT_VEC_NEAR(a, b) expectNear((a), (b), #a)

void expectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_TRUE(std::fabs(got.x - want.x) < 1e-4f && std::fabs(got.y - want.y) < 1e-4f &&
                std::fabs(got.z - want.z) < 1e-4f)
        << what << " is (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x << ", "
        << want.y << ", " << want.z << ")";
}

// q and -q are the same rotation.
void expectSameRotation(Quat got, Quat want) {
    EXPECT_NEAR(std::fabs(dot(got, want)), 1.0f, 1e-5f);
}

// Four transforms in a chain and one apart, and a change of every kind to them.
struct Chain {
    Transform &a, &b, &c, &d, &other;
    std::vector<Transform*> all() const { return {&a, &b, &c, &d, &other}; }
};
class TransformTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so objects made in one test are not seen by the
    // next.
    Engine e{enginetest::testConfig()};

    Transform& make(const char* name, Vec3 pos = {}, Vec3 euler = {}, Vec3 scale = Vec3::one(),
                    Transform* parent = nullptr) {
        Transform& t = e.world().createObject(name, parent).transform();
        t.setLocalPosition(pos);
        t.setLocalEulerAngles(euler);
        t.setLocalScale(scale);
        return t;
    }
    Chain makeChain() {
        Transform& a = make("A", {1, 2, 3}, {0, 30, 0}, {2, 2, 2});
        Transform& b = make("B", {0, 1, 4}, {10, 0, 0}, {1, 0.5f, 1}, &a);
        Transform& c = make("C", {3, 0, 0}, {0, 0, 45}, Vec3::one(), &b);
        Transform& d = make("D", {0, 0, 2}, {0, 90, 0}, Vec3::one(), &c);
        return {a, b, c, d, make("Other", {-5, 0, 0}, {0, -60, 0}, {3, 1, 1})};
    }
};

} // namespace

// A child's world position is the parent's position plus the parent's rotation applied to the
// scaled local position. In the seventh row (1, 0, 0) scales to (2, 0, 0), the yaw of 90 turns
// that to (0, 0, -2), and adding (1, 2, 3) gives (1, 2, 1).
TEST_F(TransformTest, ChildWorldPositionUnderMovedTurnedAndScaledParents) {
    struct Case {
        Vec3 parentPos, parentEuler, parentScale;
        Vec3 local;
        Vec3 world;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
        {{10, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {11, 0, 0}},
        {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}}, // yaw turns forward to the right
        {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}},
        {{0, 5, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 4, 0}}, // pitch turns forward down
        {{0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
        {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}, {1, 0, 0}, {1, 2, 1}},
        {{0, 0, 0}, {0, 90, 0}, {2, 1, 1}, {1, 0, 0}, {0, 0, -2}}, // scaled in the parent's own frame
    };
    for (const Case& c : cases) {
        Transform& p = make("P", c.parentPos, c.parentEuler, c.parentScale);
        // The child's own rotation and scale play no part in where it sits, so its position must
        // agree with the parent's transformPoint of the same local vector. One row can therefore
        // serve all three checks.
        Transform& ch = make("C", c.local, {}, Vec3::one(), &p);
        EXPECT_VEC_NEAR(ch.position(), c.world);
        EXPECT_VEC_NEAR(p.transformPoint(c.local), c.world);
        EXPECT_VEC_NEAR(p.inverseTransformPoint(c.world), c.local);
        // Takes the child along with the parent, so the next row can use the names P and C again.
        e.world().destroyImmediate(p.object());
    }
}

TEST_F(TransformTest, RotationsAndPositionsComposeDownTheHierarchy) {
    Transform& p = make("P", {}, {0, 90, 0});
    Transform& c = make("C", {0, 0, 2}, {0, 90, 0}, Vec3::one(), &p);
    Transform& g = make("G", {0, 0, 1}, {}, Vec3::one(), &c);
    // P's yaw turns (0, 0, 2) into (2, 0, 0). The two yaws add up to 180, so G's offset (0, 0, 1)
    // becomes (0, 0, -1) and G ends at (2, 0, -1).
    EXPECT_VEC_NEAR(c.position(), Vec3(2, 0, 0));
    expectSameRotation(c.rotation(), Quat::euler(0, 180, 0));
    // The same turn can also be written as (180, 0, 180), so this pins the form in which the
    // angles are returned as well as the rotation.
    EXPECT_VEC_NEAR(c.eulerAngles(), Vec3(0, 180, 0));
    EXPECT_VEC_NEAR(g.position(), Vec3(2, 0, -1));
    EXPECT_VEC_NEAR(g.forward(), Vec3(0, 0, -1));
}

TEST_F(TransformTest, WorldSettersUnderATurnedScaledParentSolveForLocalValues) {
    Transform& p = make("P", {1, 0, 0}, {0, 90, 0}, {2, 2, 2});
    Transform& c = make("C", {}, {}, Vec3::one(), &p);

    // The target lies (0, 0, 2) from the parent. Undoing the yaw of 90 gives (-2, 0, 0), and
    // dividing by the scale of 2 gives the local (-1, 0, 0).
    c.setPosition({1, 0, 2});
    EXPECT_VEC_NEAR(c.localPosition(), Vec3(-1, 0, 0));
    EXPECT_VEC_NEAR(c.position(), Vec3(1, 0, 2));

    // A world identity under a yaw of 90 needs the opposite local turn, -90. Asking for the
    // parent's own yaw instead, as the next setter does, leaves a local identity.
    c.setRotation(Quat::identity());
    expectSameRotation(c.localRotation(), Quat::euler(0, -90, 0));
    EXPECT_VEC_NEAR(c.forward(), Vec3::forward());
    c.setEulerAngles({0, 90, 0});
    expectSameRotation(c.localRotation(), Quat::identity());
    EXPECT_VEC_NEAR(c.lossyScale(), Vec3(2, 2, 2));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessToldNot) {
    Transform& p = make("P", {3, 0, 0}, {0, 90, 0}, {2, 2, 2});
    Transform& c = make("C", {1, 0, 0}, {0, 90, 0}, Vec3::one(), &p);
    // The local (1, 0, 0) is doubled and turned to (0, 0, -2), then moved by the parent's (3, 0,
    // 0).
    EXPECT_VEC_NEAR(c.position(), Vec3(3, 0, -2));

    // With no parent left, the local values must take over what the parent contributed: the scale
    // becomes 2 * 1 and the yaw 90 + 90.
    c.detach();
    EXPECT_EQ(c.parent(), nullptr);
    EXPECT_EQ(p.childCount(), 0u);
    EXPECT_VEC_NEAR(c.position(), Vec3(3, 0, -2));
    EXPECT_VEC_NEAR(c.localPosition(), Vec3(3, 0, -2));
    expectSameRotation(c.rotation(), Quat::euler(0, 180, 0));
    EXPECT_VEC_NEAR(c.localScale(), Vec3(2, 2, 2));

    Transform& q = make("Q", {0, 1, 0}, {0, -90, 0}, {4, 4, 4});
    // Keeping a world scale of 2 under a parent scaled by 4 makes the local scale 2 / 4 = 0.5. The
    // next reparenting carries that value over unchanged, which is how the check on localScale
    // tells the two modes apart.
    c.setParent(&q);
    EXPECT_VEC_NEAR(c.position(), Vec3(3, 0, -2));
    expectSameRotation(c.rotation(), Quat::euler(0, 180, 0));
    EXPECT_VEC_NEAR(c.lossyScale(), Vec3(2, 2, 2));

    c.setParent(&p, false); // local values stay; the world pose follows the new parent
    EXPECT_VEC_NEAR(c.localScale(), Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(p.childCount(), 1u);
    EXPECT_EQ(q.childCount(), 0u);
}

// Both a descendant and the object itself are turned down as parents, and the existing links stay
// as they were. Accepting either would close a loop, and a walk up the parents would then find no
// root.
TEST_F(TransformTest, ReparentingUnderItsOwnDescendantIsRefused) {
    Transform& p = make("P");
    Transform& c = make("C", {}, {}, Vec3::one(), &p);
    Transform& g = make("G", {}, {}, Vec3::one(), &c);
    p.setParent(&g);
    p.setParent(&p);
    EXPECT_EQ(p.parent(), nullptr);
    EXPECT_EQ(g.parent(), &c);
    EXPECT_EQ(&g.root(), &p);
}

TEST_F(TransformTest, LookAtTurnsForwardTowardsThePoint) {
    struct Case {
        Vec3 from, at;
        Vec3 forward;
    };
    const Case cases[] = {
        {{0, 0, 0}, {5, 0, 0}, {1, 0, 0}},  {{0, 0, 0}, {0, 0, -5}, {0, 0, -1}},
        {{1, 1, 1}, {1, 1, 4}, {0, 0, 1}},  {{0, 0, 0}, {3, 0, 3}, {0.70710678f, 0, 0.70710678f}},
        {{0, 0, 0}, {0, 10, 0}, {0, 1, 0}}, // straight up: along the up hint
    };
    for (const Case& c : cases) {
        Transform& t = make("T", c.from);
        t.lookAt(c.at);
        EXPECT_VEC_NEAR(t.forward(), c.forward);
        EXPECT_NEAR(dot(t.up(), t.forward()), 0.0f, 1e-4f);
        EXPECT_NEAR(t.up().length(), 1.0f, 1e-4f);
        if (std::fabs(c.forward.y) < 0.5f) {
            EXPECT_GT(t.up().y, 0.9f); // level looks keep their roll upright
        }
        e.world().destroyImmediate(t.object());
    }

    Transform& t = make("Self", {2, 0, 0}, {0, 30, 0});
    t.lookAt({2, 0, 0}); // at itself: keeps its rotation
    expectSameRotation(t.rotation(), Quat::euler(0, 30, 0));

    Transform& p = make("P", {10, 0, 0}, {0, 90, 0}, {3, 3, 3});
    Transform& c = make("C", {0, 0, 1}, {}, Vec3::one(), &p);
    c.lookAt({13, 0, 4}); // from (13, 0, 0)
    EXPECT_VEC_NEAR(c.forward(), Vec3(0, 0, 1));
}

// The object starts with a yaw of 90, so forward is (1, 0, 0) and its own right is (0, 0, -1).
// Pitching about its own right sends forward down and up to the old forward. Pitching about world
// x leaves forward alone and tips up to (0, 0, 1).
TEST_F(TransformTest, RotateTurnsAboutOwnOrWorldAxes) {
    struct Case {
        bool parented; // the same world rotation reached through a turned parent
        Space space;
        Vec3 forward, up;
    };
    const Case cases[] = {
        {false, Space::Self, {0, -1, 0}, {1, 0, 0}}, // pitch about its own right (world -z)
        {false, Space::World, {1, 0, 0}, {0, 0, 1}}, // pitch about world x, which it points along
        {true, Space::Self, {0, -1, 0}, {1, 0, 0}},
        {true, Space::World, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Transform& p = make("P", {}, c.parented ? Vec3(0, 90, 0) : Vec3());
        Transform& t = make("T", {}, c.parented ? Vec3() : Vec3(0, 90, 0), Vec3::one(), &p);
        t.rotate(Vec3::right(), 90, c.space);
        EXPECT_VEC_NEAR(t.forward(), c.forward);
        EXPECT_VEC_NEAR(t.up(), c.up);
        e.world().destroyImmediate(p.object());
    }

    Transform& t = make("Euler");
    // No space is passed here, while the next call asks for the world's. Both turn about y, which
    // the first yaw leaves in place, so the angles add up to 90.
    t.rotate(Vec3(0, 45, 0));
    t.rotate(Vec3(0, 45, 0), Space::World);
    EXPECT_VEC_NEAR(t.forward(), Vec3(1, 0, 0));
}

// The distance moved is in world units whatever the parent's scale. In the fourth row a delta of 1
// under a scale of 2 moves the object by 1 in the world, which is a local step of 0.5.
TEST_F(TransformTest, TranslateMovesInOwnOrWorldFrame) {
    struct Case {
        Vec3 parentEuler, parentScale;
        Vec3 ownEuler;
        Vec3 delta;
        Space space;
        Vec3 moved; // world displacement
    };
    const Case cases[] = {
        {{}, {1, 1, 1}, {0, 90, 0}, {0, 0, 2}, Space::Self, {2, 0, 0}},
        {{}, {1, 1, 1}, {0, 90, 0}, {0, 0, 2}, Space::World, {0, 0, 2}},
        {{0, 90, 0}, {1, 1, 1}, {}, {0, 0, 1}, Space::Self, {1, 0, 0}},
        {{0, 90, 0}, {2, 2, 2}, {}, {0, 0, 1}, Space::Self, {1, 0, 0}}, // world units, not the parent's
        {{0, 90, 0}, {2, 2, 2}, {}, {0, 0, 1}, Space::World, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Transform& p = make("P", {5, 0, 0}, c.parentEuler, c.parentScale);
        Transform& t = make("T", {1, 1, 1}, c.ownEuler, Vec3::one(), &p);
        // Taken as a copy, so the check is on the displacement and the starting pose does not
        // matter.
        Vec3 before = t.position();
        t.translate(c.delta, c.space);
        EXPECT_VEC_NEAR(t.position() - before, c.moved);
        e.world().destroyImmediate(p.object());
    }
}

TEST_F(TransformTest, DirectionsFollowTheWorldRotation) {
    struct Case {
        Vec3 euler;
        Vec3 forward, right, up;
    };
    // The last row shows the sense of a positive roll: right swings to up, and up swings to the
    // left.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 180, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        Transform& t = make("T", {}, c.euler);
        EXPECT_VEC_NEAR(t.forward(), c.forward);
        EXPECT_VEC_NEAR(t.right(), c.right);
        EXPECT_VEC_NEAR(t.left(), -c.right);
        EXPECT_VEC_NEAR(t.up(), c.up);
        e.world().destroyImmediate(t.object());
    }
}

TEST_F(TransformTest, FindBySlashPathAndRoot) {
    Transform& root = make("Root");
    Transform& cradle = make("RocketCradle", {}, {}, Vec3::one(), &root);
    Transform& launcher = make("Launcher01", {}, {}, Vec3::one(), &cradle);
    make("Launcher02", {}, {}, Vec3::one(), &cradle);
    EXPECT_EQ(root.find("RocketCradle/Launcher01"), &launcher);
    EXPECT_EQ(root.find("RocketCradle"), &cradle);
    EXPECT_EQ(cradle.find("Launcher01"), &launcher);
    EXPECT_EQ(root.find("Launcher01"), nullptr); // children only, not any descendant
    EXPECT_EQ(root.find("RocketCradle/Nope"), nullptr);
    EXPECT_EQ(root.find("Nope/Launcher01"), nullptr);
    EXPECT_EQ(&launcher.root(), &root);
    EXPECT_EQ(&root.root(), &root);
    EXPECT_TRUE(launcher.isChildOf(root));
    EXPECT_FALSE(root.isChildOf(launcher));
    EXPECT_EQ(cradle.childCount(), 2u);
    EXPECT_EQ(cradle.child(0), &launcher);
    // An index past the last child gives null, so asking for one is allowed.
    EXPECT_EQ(cradle.child(2), nullptr);
}

namespace {

// The world pose by a fresh walk up the parents, with the arithmetic of the kept one.
struct Pose {
    // The braces in walk fill these by order. Position and scale have the same type, so swapping
    // them would still compile and mix up the two values.
    Vec3 position, scale;
    Quat rotation;
};
// Recurses up to the root, whose local values are its world values, and applies one level on the
// way back down. Scales multiply axis by axis, without regard to the rotation between the levels.
Pose walk(const Transform& t) {
    if (!t.parent()) return {t.localPosition(), t.localScale(), t.localRotation()};
    const Pose p = walk(*t.parent());
    return {p.position + p.rotation * scale(p.scale, t.localPosition()), scale(p.scale, t.localScale()),
            (p.rotation * t.localRotation()).normalized()};
}

struct Change {
    const char* what;
    std::function<void()> apply;
};
std::vector<Change> changesOf(const Chain& chain) {
    Transform &a = chain.a, &b = chain.b, &c = chain.c, &d = chain.d, &other = chain.other;
    return {
        {"local position of the root",
         [&] {
             a.setLocalPosition({4, 5, 6});
         }},
        {"local rotation in the middle", [&] { b.setLocalRotation(Quat::euler(5, 6, 7)); }},
        {"local scale of the root",
         [&] {
             a.setLocalScale({1, 3, 1});
         }},
        {"local euler angles",
         [&] {
             c.setLocalEulerAngles({20, 0, 0});
         }},
        {"world position of a leaf",
         [&] {
             d.setPosition({9, 9, 9});
         }},
        {"world rotation in the middle", [&] { b.setRotation(Quat::euler(0, 120, 0)); }},
        {"turn about its own axis",
         [&] {
             a.rotate({0, 1, 0}, 15);
         }},
        {"turn by euler angles in world space",
         [&] {
             c.rotate(Vec3{0, 0, 30}, Space::World);
         }},
        {"move in its own frame",
         [&] {
             b.translate({1, 0, 0});
         }},
        {"look at a point",
         [&] {
             c.lookAt({0, 10, 0});
         }},
        {"reparent keeping the pose", [&] { c.setParent(&other); }},
        {"reparent taking the local values", [&] { b.setParent(&other, false); }},
        {"detach", [&] { d.detach(); }},
        {"back under a deep parent", [&] { d.setParent(&c); }},
    };
}

// Every kept pose and matrix is what a fresh walk up the parents gives, to the bit.
void expectKeptPosesAsWalked(const Chain& chain) {
    for (Transform* t : chain.all()) {
        SCOPED_TRACE(t->object().name());
        const Pose want = walk(*t);
        EXPECT_TRUE(t->position().exactlyEquals(want.position));
        EXPECT_TRUE(t->lossyScale().exactlyEquals(want.scale));
        EXPECT_TRUE(t->rotation() == want.rotation);
        const Mat4 m = t->parent() ? t->parent()->localToWorld() *
                                         Mat4::trs(t->localPosition(), t->localRotation(), t->localScale())
                                   : Mat4::trs(t->localPosition(), t->localRotation(), t->localScale());
        EXPECT_TRUE(std::equal(m.m, m.m + 16, t->localToWorld().m));
    }
}

} // namespace

// Kept world poses follow every kind of change anywhere above them, to the bit, also for
// readers that looked before the change.
TEST_F(TransformTest, KeptWorldPosesFollowEveryChangeAboveThem) {
    const Chain chain = makeChain();
    for (const Change& ch : changesOf(chain)) {
        SCOPED_TRACE(ch.what);
        for (Transform* t : chain.all()) (void)t->position(); // every pose kept before the change
        (void)chain.d.localToWorld();
        ch.apply();
        expectKeptPosesAsWalked(chain);
    }
}

// Two changes in a row with only some poses read between them: a mark stops at a transform
// whose children it already marked, so every kind of read below must count as one.
TEST_F(TransformTest, KeptWorldPosesFollowTwoChangesWithSomeReadsBetween) {
    struct Reads {
        const char* what;
        std::function<void(const Chain&)> read;
    };
    const Reads reads[] = {
        {"nothing", [](const Chain&) {}},
        {"the deepest matrix", [](const Chain& k) { (void)k.d.localToWorld(); }},
        {"the deepest position", [](const Chain& k) { (void)k.d.position(); }},
        {"a rotation in the middle", [](const Chain& k) { (void)k.c.rotation(); }},
    };
    for (const Reads& r : reads)
        for (std::size_t first = 0; first < 2; ++first) {
            const Chain chain = makeChain(); // each change sets its value once
            const std::vector<Change> changes = changesOf(chain);
            for (std::size_t i = first; i + 1 < changes.size(); i += 2) {
                SCOPED_TRACE(std::string(changes[i].what) + ", " + r.what + " read, " + changes[i + 1].what);
                changes[i].apply();
                r.read(chain);
                changes[i + 1].apply();
                expectKeptPosesAsWalked(chain);
            }
        }
}

// Setting what a transform holds marks nothing below it; the comparison is by bits, so a signed
// zero is still stored, and what lies below follows it.
TEST_F(TransformTest, SettingTheHeldValueIsComparedBitForBit) {
    Transform& a = make("A", {0, 2, 0}, {0, 30, 0});
    Transform& b = make("B", {1, 0, 0}, {}, Vec3::one(), &a);
    (void)b.position();
    a.setLocalPosition({-0.0f, 2, 0});
    EXPECT_TRUE(std::signbit(a.localPosition().x));
    EXPECT_TRUE(std::signbit(a.position().x));
    a.setLocalScale({1, 1, -0.0f});
    EXPECT_TRUE(std::signbit(b.lossyScale().z));
    const Pose want = walk(b);
    EXPECT_TRUE(b.position().exactlyEquals(want.position));
    EXPECT_TRUE(b.rotation() == want.rotation);
}
