#pragma once
// Vectors and rotations. World space: y up, forward is +z, right is +x.
// Angles are in degrees wherever a caller sees them.
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Exact comparison of components; approxEqual is the engine's vector equality.
    constexpr bool exactlyEquals(Vec3 o) const { return x == o.x && y == o.y && z == o.z; }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    // Unit vector; the zero vector stays zero.
    Vec3 normalized() const {
        float l = length();
        return l > 1e-5f ? *this / l : Vec3{};
    }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
// The engine's vector equality: a squared distance below 1e-10 counts as equal.
constexpr bool approxEqual(Vec3 a, Vec3 b) {
    return (a - b).sqrLength() < 1e-10f;
}
// Unsigned angle between two directions in degrees, 0 to 180; 0 when either is (near) zero.
float angleBetween(Vec3 a, Vec3 b);

constexpr float clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}
constexpr float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {}; }
    // Rotation of `degrees` about `axis` (normalised here).
    static Quat angleAxis(float degrees, Vec3 axis);
    // Euler angles in degrees, applied about z, then x, then y.
    static Quat euler(float xDeg, float yDeg, float zDeg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    // Rotation whose forward (+z) is `forward` and whose up is as near `up` as it can be.
    // A zero forward gives the identity; a forward parallel to `up` keeps a valid rotation.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

    // Euler angles in degrees, each in [0, 360), such that euler(toEuler()) is this rotation.
    Vec3 toEuler() const;
    Quat normalized() const;
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    // The inverse of a unit quaternion.
    constexpr Quat inverse() const { return conjugate(); }
    constexpr bool operator==(const Quat&) const = default;

    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Rotates a vector.
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
};

constexpr float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Inline, since a frame of ten thousand rockets in flight normalises some fifty thousand
// rotations: the same arithmetic, without a call and a trip through memory for each.
inline Quat Quat::normalized() const {
    float l = std::sqrt(dot(*this, *this));
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

// Normalised linear interpolation along the shorter arc, factor clamped to 0..1.
Quat nlerp(Quat a, Quat b, float t);
// Angle in degrees between two rotations, 0 to 180.
float angleBetween(Quat a, Quat b);

// Column-major 4x4 matrix, for the renderer and world transforms.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;
};

} // namespace engine
