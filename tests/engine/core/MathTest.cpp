#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace engine;

namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A rotation and its negation are the same rotation.
void expectSameRotation(Quat a, Quat b) {
    EXPECT_NEAR(std::fabs(dot(a, b)), 1.0f, 1e-5f);
}

} // namespace

TEST(Math, QuarterTurnsAboutEachAxis) {
    struct Case {
        Vec3 euler;
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vec3::forward(), Vec3::right()}, // yaw turns forward towards right
        {{0, 90, 0}, Vec3::right(), -Vec3::forward()},
        {{90, 0, 0}, Vec3::forward(), -Vec3::up()}, // pitch down
        {{90, 0, 0}, Vec3::up(), Vec3::forward()},
        {{0, 0, 90}, Vec3::right(), Vec3::up()}, // roll
        {{0, 180, 0}, Vec3::forward(), -Vec3::forward()},
    };
    for (const auto& c : cases) expectNear(Quat::euler(c.euler) * c.in, c.out);
}

TEST(Math, EulerOrderIsZThenXThenY) {
    Quat q = Quat::euler(30, 60, 45);
    Quat byHand = Quat::angleAxis(60, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                  Quat::angleAxis(45, Vec3::forward());
    expectSameRotation(q, byHand);
    // Applying the three in the wrong order gives a different rotation.
    Quat wrong = Quat::angleAxis(45, Vec3::forward()) * Quat::angleAxis(30, Vec3::right()) *
                 Quat::angleAxis(60, Vec3::up());
    EXPECT_LT(std::fabs(dot(q, wrong)), 0.999f);
}

TEST(Math, EulerRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0},    {10, 20, 30}, {0, 180, 0}, {350, 10, 5},
                          {45, 270, 0}, {90, 30, 0},  {270, 0, 0}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).toEuler();
        expectSameRotation(Quat::euler(back), Quat::euler(e));
        for (float v : {back.x, back.y, back.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
    }
    expectNear(Quat::euler(0, 180, 0).toEuler(), {0, 180, 0});
}

TEST(Math, LookRotationOfTheAxes) {
    struct Case {
        Vec3 dir;
    };
    const Case cases[] = {{Vec3::forward()}, {Vec3::right()}, {-Vec3::forward()},
                          {{1, 1, 0}},       {{0, -1, 0}},    {{0, 1, 0}}};
    for (const auto& c : cases) {
        Quat q = Quat::lookRotation(c.dir);
        expectNear(q * Vec3::forward(), c.dir.normalized());
        EXPECT_NEAR(dot(q, q), 1.0f, 1e-5f);
        if (std::fabs(c.dir.normalized().y) < 0.99f) {
            EXPECT_GT((q * Vec3::up()).y, 0.0f);
        }
    }
    expectSameRotation(Quat::lookRotation(Vec3::right()), Quat::euler(0, 90, 0));
    expectSameRotation(Quat::lookRotation(Vec3::zero()), Quat::identity());
}

TEST(Math, AngleBetweenVectors) {
    struct Case {
        Vec3 a, b;
        float deg;
    };
    const Case cases[] = {
        {Vec3::forward(), Vec3::forward(), 0},    {Vec3::forward(), Vec3::right(), 90},
        {Vec3::forward(), -Vec3::forward(), 180}, {{1, 0, 1}, Vec3::forward(), 45},
        {Vec3::zero(), Vec3::forward(), 0},       {{0, 0, 5}, {0, 3, 0}, 90},
    };
    for (const auto& c : cases) EXPECT_NEAR(angleBetween(c.a, c.b), c.deg, 1e-3f);
}

TEST(Math, NlerpClampsAndTakesTheShortArc) {
    Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
    expectSameRotation(nlerp(a, b, -1), a);
    expectSameRotation(nlerp(a, b, 2), b);
    expectSameRotation(nlerp(a, b, 0.5f), Quat::euler(0, 45, 0));
    Quat negB{-b.x, -b.y, -b.z, -b.w};
    expectSameRotation(nlerp(a, negB, 0.5f), Quat::euler(0, 45, 0));
}

TEST(Math, VectorEqualityUsesSquaredDistance) {
    EXPECT_TRUE(approxEqual({0, 0, 0}, {0, 0, 0}));
    EXPECT_TRUE(approxEqual({0, 0, 0}, {9e-6f, 0, 0}));
    EXPECT_FALSE(approxEqual({0, 0, 0}, {2e-5f, 0, 0}));
}
