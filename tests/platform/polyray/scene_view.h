// The camera model of the Polyray viewpoint, stated on its own for the
// tests: which pixel a point falls on and which ray a pixel sends.
#pragma once

#include <cmath>

namespace platformtest {

struct V {
    double x = 0, y = 0, z = 0;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V operator*(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V cross(V a, V b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline V unit(V a) { return a * (1.0 / std::sqrt(dot(a, a))); }

// The angle is the vertical field of view; the screen's right is
// up x (at - from), as in the POV-Ray camera vectors of our library.
struct View {
    V from, at, up;
    double angle = 45, aspect = 1;
    int width = 64, height = 64;

    V d() const { return unit(at - from); }
    V right() const { return unit(cross(up, d())); }
    V screen_up() const { return cross(d(), right()); }
    double half_height() const { return std::tan(angle * 3.141592653589793 / 360.0); }

    // Direction through the centre of pixel (col, row), row 0 at the top.
    V ray(int col, int row) const {
        const double u = (2.0 * (col + 0.5) / width - 1.0) * aspect * half_height();
        const double v = (1.0 - 2.0 * (row + 0.5) / height) * half_height();
        return unit(d() + right() * u + screen_up() * v);
    }
    // The pixel a point in front of the eye falls on.
    void project(V p, int& col, int& row) const {
        const V q = p - from;
        const double depth = dot(q, d());
        const double u = dot(q, right()) / depth / (aspect * half_height());
        const double v = dot(q, screen_up()) / depth / half_height();
        col = static_cast<int>(std::floor((u + 1.0) / 2.0 * width));
        row = static_cast<int>(std::floor((1.0 - v) / 2.0 * height));
    }
    // The angle one pixel spans, in radians, near the centre of the view.
    double pixel_angle() const { return 2.0 * half_height() / height; }
};

// Distance from c to the ray from o along the unit direction d, where the
// nearest point lies ahead; the distance to o when it lies behind.
inline double miss_distance(V o, V d, V c) {
    const double t = std::fmax(0.0, dot(c - o, d));
    const V q = o + d * t - c;
    return std::sqrt(dot(q, q));
}

// The same for the segment from a to b.
inline double segment_distance(V a, V b, V c) {
    const V ab = b - a;
    const double t = std::fmin(1.0, std::fmax(0.0, dot(c - a, ab) / dot(ab, ab)));
    const V q = a + ab * t - c;
    return std::sqrt(dot(q, q));
}

}  // namespace platformtest
