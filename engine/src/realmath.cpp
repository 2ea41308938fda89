#include "realmath.h"

#include <cmath>
#include <cstddef>

namespace {

// pi/2 split so that k * kHalfPiHigh is exact for the quadrant counts of
// every angle a game uses (|k| < 2^20).
const double kHalfPiHigh = 1.5707963267341256;  // leading 33 bits
const double kHalfPiLow = 6.077100506506192e-11;
const double kTwoOverPi = 0.6366197723675814;
const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;

// Taylor coefficients in r^2 for |r| <= pi/4, highest power first; the
// first omitted terms are below 1e-19.
const double kSineTerms[] = {-8.22063524662433e-18,  2.8114572543455206e-15, -7.647163731819816e-13,
                             1.6059043836821613e-10, -2.505210838544172e-08, 2.755731922398589e-06,
                             -0.0001984126984126984, 0.008333333333333333,   -0.16666666666666666};
const double kCosineTerms[] = {4.110317623312165e-19,  -1.5619206968586225e-16, 4.779477332387385e-14,
                               -1.1470745597729725e-11, 2.08767569878681e-09,    -2.755731922398589e-07,
                               2.48015873015873e-05,    -0.001388888888888889,   0.041666666666666664,
                               -0.5};

template <size_t N>
double horner(const double (&terms)[N], double r2) {
    double p = 0.0;
    for (double term : terms) p = term + r2 * p;
    return p;
}

double sinReduced(double r) { return r + r * (r * r) * horner(kSineTerms, r * r); }

double cosReduced(double r) { return 1.0 + (r * r) * horner(kCosineTerms, r * r); }

// atan on [0, 1]: two angle halvings, atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))),
// bring the argument below tan(pi/16) < 0.2, where the series converges fast.
double atanUnit(double t) {
    for (int i = 0; i < 2; i++) t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double t2 = t * t;
    double p = 0.0;
    for (int n = 23; n >= 3; n -= 2) {
        const double term = 1.0 / n;
        p = ((n & 2) ? -term : term) + t2 * p;
    }
    return 4.0 * (t + t * t2 * p);
}

}  // namespace

void rwRealSinCos(double radians, double *sine, double *cosine) {
    if (!std::isfinite(radians)) {
        *sine = *cosine = radians - radians;  // NaN
        return;
    }
    const double k = std::floor(radians * kTwoOverPi + 0.5);
    const double r = (radians - k * kHalfPiHigh) - k * kHalfPiLow;
    const double s = sinReduced(r);
    const double c = cosReduced(r);
    switch ((int)(k - 4.0 * std::floor(k * 0.25))) {
        case 0:
            *sine = s;
            *cosine = c;
            break;
        case 1:
            *sine = c;
            *cosine = -s;
            break;
        case 2:
            *sine = -s;
            *cosine = -c;
            break;
        default:
            *sine = -c;
            *cosine = s;
            break;
    }
}

double rwRealAtan2(double y, double x) {
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (ax == 0.0 && ay == 0.0) return 0.0;
    double a = (ay <= ax) ? atanUnit(ay / ax) : kHalfPi - atanUnit(ax / ay);
    if (x < 0.0) a = kPi - a;
    return (y < 0.0) ? -a : a;
}
