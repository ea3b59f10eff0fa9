// Three-component double vectors for the tracer: points, directions and
// colours alike.
#pragma once

#include <cmath>

namespace polyray {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(double s, Vec3 a) { return a * s; }
// Component by component, for colours.
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }

inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }

// A zero (or non-finite) vector comes back as the zero vector, so callers
// can test for degenerate input after normalising.
inline Vec3 normalized(Vec3 a) {
    const double len = length(a);
    if (!(len > 0.0) || !std::isfinite(len)) return {};
    return a * (1.0 / len);
}

inline bool is_zero(Vec3 a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; }

// The smaller and the larger of two numbers that are never NaN.  Unlike
// std::fmin and std::fmax, which must look for NaN and stay calls into the
// maths library, these become single instructions.
inline double smaller(double a, double b) { return b < a ? b : a; }
inline double larger(double a, double b) { return b > a ? b : a; }
inline Vec3 smaller(Vec3 a, Vec3 b) {
    return {smaller(a.x, b.x), smaller(a.y, b.y), smaller(a.z, b.z)};
}
inline Vec3 larger(Vec3 a, Vec3 b) {
    return {larger(a.x, b.x), larger(a.y, b.y), larger(a.z, b.z)};
}

}  // namespace polyray
