// Trigonometry of the engine core in double precision from additions,
// multiplications, divisions and square roots only, so that every build
// (whatever its runtime library) gets the same bits for the same angle.
#pragma once

// Sine and cosine of `radians`. Accurate to a few units in the last place
// of a double for |radians| below about 1e6; beyond that still the same
// result on every build, but less accurate.
void rwRealSinCos(double radians, double *sine, double *cosine);

// The angle of (x, y) from the positive x axis, in radians, -pi to pi;
// 0 for (0, 0).
double rwRealAtan2(double y, double x);
