#pragma once
// The maths functions of <cmath> the simulation uses, computed by our own code from +, -, *, /
// and sqrt alone (which IEEE 754 rounds the same on every host), so the desktop build (glibc)
// and the browser build (its own libc) compute the same bits: each C library rounds sin, atan2,
// pow... its own way, and one last bit apart in one frame is a different battle a minute later.
// Float arguments and results, worked in double: within an ulp of the true value, and exactly
// the same result everywhere. sqrt, floor, fmod, fabs and the like are exact in every library
// and stay std's.
namespace engine::dmath {

float sin(float x);
float cos(float x);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
float atan2(float y, float x);
float exp(float x);
float exp2(float x);
float log(float x);
float log2(float x);
float pow(float x, float y);
float hypot(float x, float y);

} // namespace engine::dmath
