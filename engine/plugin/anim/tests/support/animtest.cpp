#include "animtest.h"

#include <cmath>

namespace kztest {

bool AnimTest::RegisterPlugins() { return RpWorldPluginAttach() && RpAnimPluginAttach(); }

RpQuat QuatOfRotation(const RwV3d &axis, RwReal degrees) {
    const double half = (double)degrees * 3.14159265358979323846 / 360.0;
    const double s = std::sin(half);
    return RpQuat{(RwReal)(axis.x * s), (RwReal)(axis.y * s), (RwReal)(axis.z * s),
                  (RwReal)std::cos(half)};
}

namespace {

double length(const RpQuat &q) {
    return std::sqrt((double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z + (double)q.w * q.w);
}

}  // namespace

double QuatAngle(const RpQuat &q) {
    const double vector = std::sqrt((double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z);
    return 2.0 * std::atan2(vector, (double)q.w) * 180.0 / 3.14159265358979323846;
}

bool SameRotation(const RpQuat &a, const RpQuat &b, double tolerance) {
    const double la = length(a), lb = length(b);
    const double pa[4] = {a.x / la, a.y / la, a.z / la, a.w / la};
    const double pb[4] = {b.x / lb, b.y / lb, b.z / lb, b.w / lb};
    bool same = true, opposite = true;
    for (int i = 0; i < 4; ++i) {
        same = same && std::fabs(pa[i] - pb[i]) <= tolerance;
        opposite = opposite && std::fabs(pa[i] + pb[i]) <= tolerance;
    }
    return same || opposite;
}

}  // namespace kztest
