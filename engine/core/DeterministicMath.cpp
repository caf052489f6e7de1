#include "engine/core/DeterministicMath.h"

#include <cmath>
#include <limits>

namespace engine::dmath {
namespace {

constexpr double kPiD = 3.14159265358979311600e+00;
constexpr double kHalfPiD = 1.57079632679489655800e+00;
constexpr double kLn2 = 6.93147180559945286227e-01;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pi/2 in two parts: the first has 33 bits, so k times it is exact for any k below 2^20.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Lo = 6.07710050650619224932e-11;

// Taylor series on |r| <= pi/4, Horner form; the terms left out are below 1e-17.
double sinKernel(double r) {
    const double z = r * r;
    return r + r * z *
                   (-1.0 / 6 +
                    z * (1.0 / 120 +
                         z * (-1.0 / 5040 + z * (1.0 / 362880 +
                                                 z * (-1.0 / 39916800 + z * (1.0 / 6227020800 +
                                                                             z * (-1.0 / 1307674368000)))))));
}
double cosKernel(double r) {
    const double z = r * r;
    return 1 + z * (-1.0 / 2 +
                    z * (1.0 / 24 + z * (-1.0 / 720 +
                                         z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                                 z * (1.0 / 479001600 +
                                                                      z * (-1.0 / 87178291200 +
                                                                           z * (1.0 / 20922789888000))))))));
}

// x less a whole number k of quarter turns, |r| <= pi/4 (a little over past 2^20 quarter turns,
// where a float angle has no fraction of a degree left anyway).
double reduce(double x, long long& k) {
    const double q = std::floor(x * (2 / kPiD) + 0.5);
    k = static_cast<long long>(q);
    return (x - q * kPio2Hi) - q * kPio2Lo;
}

double sinD(double x) {
    if (!std::isfinite(x)) return kNaN;
    long long k = 0;
    const double r = reduce(x, k);
    switch (k & 3) {
    case 0:
        return sinKernel(r);
    case 1:
        return cosKernel(r);
    case 2:
        return -sinKernel(r);
    default:
        return -cosKernel(r);
    }
}

double cosD(double x) {
    if (!std::isfinite(x)) return kNaN;
    long long k = 0;
    const double r = reduce(x, k);
    switch (k & 3) {
    case 0:
        return cosKernel(r);
    case 1:
        return -sinKernel(r);
    case 2:
        return -cosKernel(r);
    default:
        return sinKernel(r);
    }
}

// atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))): four halvings bring any x within 0.0985, where
// the series' terms past x^17 are below 1e-18.
double atanD(double x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return x > 0 ? kHalfPiD : -kHalfPiD;
    double t = x;
    for (int i = 0; i < 4; ++i) t = t / (1 + std::sqrt(1 + t * t));
    const double z = t * t;
    const double s =
        t -
        t * z *
            (1.0 / 3 -
             z * (1.0 / 5 -
                  z * (1.0 / 7 - z * (1.0 / 9 - z * (1.0 / 11 - z * (1.0 / 13 - z * (1.0 / 15 - z / 17)))))));
    return 16 * s;
}

double atan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return kNaN;
    const bool yNeg = std::signbit(y);
    const double half = yNeg ? -kHalfPiD : kHalfPiD, whole = yNeg ? -kPiD : kPiD;
    if (y == 0) return std::signbit(x) ? whole : y; // keeps the zero's sign
    if (x == 0) return half;
    if (std::isinf(x)) {
        if (std::isinf(y)) return x > 0 ? half / 2 : 3 * half / 2;
        return x > 0 ? (yNeg ? -0.0 : 0.0) : whole;
    }
    if (std::isinf(y)) return half;
    // The quotient below 1 in size keeps the series' argument small and the result exact-ish.
    if (std::fabs(y) <= std::fabs(x)) {
        const double a = atanD(y / x);
        return x > 0 ? a : a + whole;
    }
    return half - atanD(x / y);
}

// e^x: x = k ln2 + r with |r| <= ln2 / 2, the series to r^13, then scaled by 2^k exactly.
double expD(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.7) return kInf;
    if (x < -745.2) return 0;
    const double k = std::floor(x / kLn2 + 0.5);
    constexpr double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10;
    const double r = (x - k * ln2Hi) - k * ln2Lo;
    double p = 1; // Horner's form of the sum of r^n / n!
    for (int n = 13; n >= 1; --n) p = 1 + r / n * p;
    return std::ldexp(p, static_cast<int>(k));
}

// ln x = k ln2 + ln m with m in [sqrt(1/2), sqrt(2)): ln m = 2 atanh s, s = (m - 1) / (m + 1).
double logParts(double x, int& k) {
    double m = std::frexp(x, &k); // x = m 2^k, m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m *= 2;
        --k;
    }
    const double s = (m - 1) / (m + 1), z = s * s;
    double series = 1.0 / 23;
    for (int n = 21; n >= 1; n -= 2) series = 1.0 / n + z * series;
    return 2 * s * series;
}

double logD(double x) {
    if (std::isnan(x) || x < 0) return kNaN;
    if (x == 0) return -kInf;
    if (std::isinf(x)) return x;
    int k = 0;
    const double lm = logParts(x, k);
    return k * kLn2 + lm;
}

bool isWhole(double y) {
    return std::floor(y) == y;
}
bool isOdd(double y) {
    return isWhole(y) && std::fabs(y) < 9007199254740992.0 && std::fmod(std::fabs(y), 2.0) == 1;
}

} // namespace

float sin(float x) {
    return float(sinD(x));
}
float cos(float x) {
    return float(cosD(x));
}
float tan(float x) {
    return float(sinD(x) / cosD(x));
}
float asin(float x) {
    if (!(std::fabs(x) <= 1)) return float(kNaN);
    const double d = x;
    return float(atan2D(d, std::sqrt((1 - d) * (1 + d))));
}
float acos(float x) {
    if (!(std::fabs(x) <= 1)) return float(kNaN);
    const double d = x;
    return float(atan2D(std::sqrt((1 - d) * (1 + d)), d));
}
float atan(float x) {
    return float(atanD(x));
}
float atan2(float y, float x) {
    return float(atan2D(y, x));
}
float exp(float x) {
    return float(expD(x));
}
float exp2(float x) {
    return float(expD(double(x) * kLn2));
}
float log(float x) {
    return float(logD(x));
}
float log2(float x) {
    if (std::isnan(x) || x < 0) return float(kNaN);
    if (x == 0) return -std::numeric_limits<float>::infinity();
    if (std::isinf(x)) return x;
    int k = 0;
    const double lm = logParts(x, k);
    return float(k + lm / kLn2); // exact for powers of two
}
float pow(float x, float y) {
    const double dx = x, dy = y;
    if (dy == 0 || dx == 1) return 1;
    if (std::isnan(dx) || std::isnan(dy)) return float(kNaN);
    if (std::isinf(dy)) {
        const double a = std::fabs(dx);
        if (a == 1) return 1;
        return (a > 1) == (dy > 0) ? float(kInf) : 0.0f;
    }
    if (dx == 0 || std::isinf(dx)) {
        // 0^y and inf^y: a zero or an infinity, signed for odd whole y of a negative x
        const bool big = (dx == 0) == (dy < 0);
        const double m = big ? kInf : 0;
        return float(std::signbit(dx) && isOdd(dy) ? -m : m);
    }
    if (dx < 0) {
        if (!isWhole(dy)) return float(kNaN);
        const double m = expD(dy * logD(-dx));
        return float(isOdd(dy) ? -m : m);
    }
    return float(expD(dy * logD(dx)));
}
float hypot(float x, float y) {
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<float>::infinity();
    const double dx = x, dy = y;
    return float(std::sqrt(dx * dx + dy * dy));
}

} // namespace engine::dmath
