// The maths functions both builds share: correctly rounded where sampled, C's answers at the
// edges, and the ones the physics and navigation libraries call through the C library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/DeterministicMath.h"

namespace dm = engine::dmath;

namespace {

std::int32_t bitsOf(float f) {
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// Same value, or both NaN; a zero's sign counts.
bool same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b);
}

} // namespace

TEST(DeterministicMath, SweepsRoundAsTheLongDoubleValueDoes) {
    struct Case {
        const char* name;
        float (*ours)(float);
        long double (*exact)(long double);
        float lo, hi;
    } cases[] = {
        {"sin", dm::sin, ::sinl, -40, 40},       {"cos", dm::cos, ::cosl, -40, 40},
        {"tan", dm::tan, ::tanl, -1.5f, 1.5f},   {"asin", dm::asin, ::asinl, -1, 1},
        {"acos", dm::acos, ::acosl, -1, 1},      {"atan", dm::atan, ::atanl, -1e4f, 1e4f},
        {"exp", dm::exp, ::expl, -87, 88},       {"exp2", dm::exp2, ::exp2l, -125, 127},
        {"log", dm::log, ::logl, 1e-30f, 1e30f}, {"log2", dm::log2, ::log2l, 1e-30f, 1e30f},
    };
    for (const Case& c : cases) {
        int off = 0, worst = 0;
        for (int i = 0; i <= 20000; ++i) {
            const float x = c.lo + (c.hi - c.lo) * float(i) / 20000;
            const int ulps = std::abs(bitsOf(c.ours(x)) - bitsOf(float(c.exact(x))));
            off += ulps != 0;
            worst = std::max(worst, ulps);
        }
        EXPECT_LE(worst, 1) << c.name;
        EXPECT_LE(off, 5) << c.name << ": results not the nearest float";
    }
    for (int i = 0; i <= 200; ++i)
        for (int j = 0; j <= 200; ++j) {
            const float y = -5 + float(i) / 20, x = -5 + float(j) / 20;
            EXPECT_TRUE(same(dm::atan2(y, x), float(::atan2l(y, x)))) << y << ", " << x;
            const float b = float(j) / 40;
            EXPECT_LE(std::abs(bitsOf(dm::pow(b, y)) - bitsOf(float(::powl(b, y)))), 1) << b << " ^ " << y;
        }
}

TEST(DeterministicMath, EdgesAnswerAsTheCLibraryDoes) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 0.5f, -3.0f, inf, -inf, nan};
    for (float x : values) {
        EXPECT_TRUE(same(dm::sin(x), std::sin(x))) << "sin " << x;
        EXPECT_TRUE(same(dm::atan(x), std::atan(x))) << "atan " << x;
        EXPECT_TRUE(same(dm::exp(x), std::exp(x))) << "exp " << x;
        EXPECT_TRUE(same(dm::log(x), std::log(x))) << "log " << x;
        EXPECT_TRUE(same(dm::log2(x), std::log2(x))) << "log2 " << x;
        EXPECT_TRUE(same(dm::acos(x), std::acos(x))) << "acos " << x;
        EXPECT_TRUE(same(dm::asin(x), std::asin(x))) << "asin " << x;
        for (float y : values) {
            EXPECT_TRUE(same(dm::pow(x, y), std::pow(x, y))) << "pow " << x << ", " << y;
            EXPECT_TRUE(same(dm::atan2(x, y), std::atan2(x, y))) << "atan2 " << x << ", " << y;
            EXPECT_TRUE(same(dm::hypot(x, y), std::hypot(x, y))) << "hypot " << x << ", " << y;
        }
    }
    EXPECT_EQ(dm::log2(1024.0f), 10.0f);
    EXPECT_EQ(dm::exp(88.8f), inf);
    EXPECT_EQ(dm::exp(-104.0f), 0.0f);
}

// Bullet and Recast call the C library's float functions: each executable of the game gives
// them ours. These arguments are ones where the desktop's C library rounds the other way.
TEST(DeterministicMath, TheCLibrarysFloatFunctionsAreOurs) {
    struct Case {
        const char* name;
        float (*c)(float);
        float (*ours)(float);
        float x;
    } one[] = {
        {"sinf", ::sinf, dm::sin, 0x1.851ebap-4f},     {"sinf", ::sinf, dm::sin, 0x1.d4fdf6p-3f},
        {"cosf", ::cosf, dm::cos, 0x1.322d1p-2f},      {"cosf", ::cosf, dm::cos, 0x1.978d52p-1f},
        {"acosf", ::acosf, dm::acos, -0x1.fd70a4p-1f}, {"asinf", ::asinf, dm::asin, -0x1.f0a3d8p-1f},
    };
    for (const Case& c : one) {
        volatile float x = c.x; // no folding at compile time
        EXPECT_EQ(bitsOf(c.c(x)), bitsOf(c.ours(x))) << c.name << " " << c.x;
    }
    struct Case2 {
        const char* name;
        float (*c)(float, float);
        float (*ours)(float, float);
        float a, b;
    } two[] = {
        {"atan2f", ::atan2f, dm::atan2, -0x1.e76c8cp-1f, 0x1.89374cp-5f},
        {"powf", ::powf, dm::pow, 0x1.fd64d8p-1f, 0x1.824dd4p+0f},
        {"powf", ::powf, dm::pow, 0x1.fbeb5cp-1f, 0x1.cc0832p+0f},
    };
    for (const Case2& c : two) {
        volatile float a = c.a, b = c.b;
        EXPECT_EQ(bitsOf(c.c(a, b)), bitsOf(c.ours(a, b))) << c.name << " " << c.a << ", " << c.b;
    }
}
