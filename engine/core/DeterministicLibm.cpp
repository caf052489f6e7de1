// The C library's float functions that Bullet and Recast call (sinf in a rotation's
// integration, powf in damping, cosf in the walkable slope...), defined by every executable of
// the game so the libraries take ours: the executable's definition comes before the C
// library's, dynamically linked (the desktop) or statically (the browser). Without them the
// physics of the two builds part within the first frames. <cmath> is not included here: its
// declarations of these differ from host to host in their exception specifications.
#include "engine/core/DeterministicMath.h"

extern "C" {

float sinf(float x) {
    return engine::dmath::sin(x);
}
float cosf(float x) {
    return engine::dmath::cos(x);
}
float tanf(float x) {
    return engine::dmath::tan(x);
}
float asinf(float x) {
    return engine::dmath::asin(x);
}
float acosf(float x) {
    return engine::dmath::acos(x);
}
float atanf(float x) {
    return engine::dmath::atan(x);
}
float atan2f(float y, float x) {
    return engine::dmath::atan2(y, x);
}
float expf(float x) {
    return engine::dmath::exp(x);
}
float logf(float x) {
    return engine::dmath::log(x);
}
float powf(float x, float y) {
    return engine::dmath::pow(x, y);
}

} // extern "C"
