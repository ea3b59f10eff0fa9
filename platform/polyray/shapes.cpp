#include "shapes.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>

namespace polyray {
namespace {

Bounds around(Vec3 centre, double radius) {
    const Vec3 r{radius, radius, radius};
    return {centre - r, centre + r};
}

// ---- polygon: Newell's normal, worked out once, then an even-odd crossing
// test in the plane that the normal's largest component leaves out.

Vec3 newell_normal(const Vec3* v, std::size_t n) {
    Vec3 normal;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 a = v[i], b = v[(i + 1) % n];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    return normalized(normal);
}

bool intersect_polygon(const Vec3* v, std::size_t n, Vec3 normal, const Ray& ray, double t_min,
                       double t_max, Hit& hit) {
    const double facing = dot(normal, ray.dir);
    if (facing == 0.0) return false;
    const double t = dot(normal, v[0] - ray.origin) / facing;
    if (!(t > t_min && t < t_max)) return false;
    const Vec3 p = ray.origin + ray.dir * t;

    const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    auto project = [&](Vec3 q) -> std::array<double, 2> {
        if (ax >= ay && ax >= az) return {q.y, q.z};
        if (ay >= az) return {q.z, q.x};
        return {q.x, q.y};
    };
    const auto pp = project(p);
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto a = project(v[i]), b = project(v[j]);
        if ((a[1] > pp[1]) != (b[1] > pp[1])) {
            const double cross_u = a[0] + (pp[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            if (pp[0] < cross_u) inside = !inside;
        }
    }
    if (!inside) return false;
    hit.t = t;
    hit.normal = normal;
    return true;
}

// ---- patch: Moller-Trumbore for the distance and the barycentric weights;
// the vertex normals are blended by those weights for smooth shading, but
// only for the hit that is shaded.

bool intersect_patch(Vec3 v0, Vec3 v1, Vec3 v2, const Ray& ray, double t_min, double t_max,
                     Hit& hit) {
    const Vec3 e1 = v1 - v0, e2 = v2 - v0;
    const Vec3 pv = cross(ray.dir, e2);
    const double det = dot(e1, pv);
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double inv = 1.0 / det;
    const Vec3 s = ray.origin - v0;
    const double u = dot(s, pv) * inv;
    if (!(u >= 0.0 && u <= 1.0)) return false;
    const Vec3 qv = cross(s, e1);
    const double w = dot(ray.dir, qv) * inv;
    if (!(w >= 0.0 && u + w <= 1.0)) return false;
    const double t = dot(e2, qv) * inv;
    if (!(t > t_min && t < t_max)) return false;
    hit.t = t;
    hit.u = u;
    hit.w = w;
    return true;
}

void complete_patch(const Scene& scene, const Patch& patch, const Ray& ray, Hit& hit) {
    const double weight[3] = {1.0 - hit.u - hit.w, hit.u, hit.w};
    Vec3 vertex[3], normal[3];
    for (int i = 0; i < 3; ++i) {
        vertex[i] = scene.vertices[patch.vertex[i]];
        normal[i] = normalized(scene.normals[patch.normal[i]]);
    }
    hit.normal = normalized(normal[0] * weight[0] + normal[1] * weight[1] + normal[2] * weight[2]);
    hit.lift = {};
    if (is_zero(hit.normal)) {
        hit.normal = normalized(cross(vertex[1] - vertex[0], vertex[2] - vertex[0]));
        return;
    }
    // Each corner's tangent plane lifts the point by as much as it lies
    // below that plane; the lifts are blended like the normals.
    const Vec3 at = ray.origin + ray.dir * hit.t;
    for (int i = 0; i < 3; ++i) {
        const double below = dot(at - vertex[i], normal[i]);
        if (below < 0.0) hit.lift += normal[i] * (-below * weight[i]);
    }
}

bool intersect_sphere(Vec3 centre, double radius, const Ray& ray, double t_min, double t_max,
                      Hit& hit) {
    const double r = std::fabs(radius);
    if (r == 0.0) return false;
    const Vec3 oc = ray.origin - centre;
    const double b = dot(oc, ray.dir);
    const double c = dot(oc, oc) - r * r;
    const double disc = b * b - c;
    if (!(disc >= 0.0)) return false;
    const double root = std::sqrt(disc);
    double t = -b - root;
    if (!(t > t_min)) t = -b + root;
    if (!(t > t_min && t < t_max)) return false;
    hit.t = t;
    hit.normal = normalized(ray.origin + ray.dir * t - centre);
    return true;
}

// ---- box: slabs.  A ray parallel to a slab is inside it for its whole
// length or misses the box, as its origin says; the bounds are inclusive, so
// a ray lying in the plane of a face meets the box.

bool intersect_box(Vec3 c1, Vec3 c2, const Ray& ray, double t_min, double t_max, Hit& hit) {
    const Vec3 lo = smaller(c1, c2), hi = larger(c1, c2);
    const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double d[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
    const double l[3] = {lo.x, lo.y, lo.z};
    const double h[3] = {hi.x, hi.y, hi.z};
    double t_near = -HUGE_VAL, t_far = HUGE_VAL;
    int near_axis = -1, far_axis = -1;
    double near_sign = 0.0, far_sign = 0.0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0) {
            if (o[i] < l[i] || o[i] > h[i]) return false;
            continue;
        }
        double ta = (l[i] - o[i]) / d[i], tb = (h[i] - o[i]) / d[i];
        double sign_a = -1.0, sign_b = 1.0;
        if (ta > tb) {
            std::swap(ta, tb);
            std::swap(sign_a, sign_b);
        }
        if (ta > t_near) t_near = ta, near_axis = i, near_sign = sign_a;
        if (tb < t_far) t_far = tb, far_axis = i, far_sign = sign_b;
    }
    if (!(t_near <= t_far)) return false;
    double t = t_near;
    int axis = near_axis;
    double sign = near_sign;
    if (!(t > t_min)) t = t_far, axis = far_axis, sign = far_sign;
    if (!(t > t_min && t < t_max) || axis < 0) return false;
    Vec3 normal;
    (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = sign;
    hit.t = t;
    hit.normal = normal;
    return true;
}

// ---- cone or cylinder, open at both ends.  With w the unit axis, s the
// distance along it from the base and q the part of (p - base) across it,
// the surface is |q|^2 = (rb + k s)^2 for 0 <= s <= L, k = (ra - rb) / L.

bool intersect_cone(Vec3 base, double rb, Vec3 apex, double ra, const Ray& ray, double t_min,
                    double t_max, Hit& hit) {
    const Vec3 axis = apex - base;
    const double len = length(axis);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    const Vec3 w = axis * (1.0 / len);
    const double k = (ra - rb) / len;
    const Vec3 o = ray.origin - base;
    const double o_par = dot(o, w), d_par = dot(ray.dir, w);
    const Vec3 qo = o - w * o_par, qd = ray.dir - w * d_par;
    const double ro = rb + k * o_par, rd = k * d_par;
    const double a = dot(qd, qd) - rd * rd;
    const double half_b = dot(qo, qd) - ro * rd;
    const double c = dot(qo, qo) - ro * ro;

    double roots[2];
    int count = 0;
    if (std::fabs(a) < 1e-14) {
        if (half_b == 0.0) return false;
        roots[count++] = -c / (2.0 * half_b);
    } else {
        const double disc = half_b * half_b - a * c;
        if (!(disc >= 0.0)) return false;
        const double root = std::sqrt(disc);
        roots[0] = (-half_b - root) / a;
        roots[1] = (-half_b + root) / a;
        if (roots[0] > roots[1]) std::swap(roots[0], roots[1]);
        count = 2;
    }
    for (int i = 0; i < count; ++i) {
        const double t = roots[i];
        if (!(t > t_min && t < t_max)) continue;
        const double s = o_par + t * d_par;
        if (!(s >= 0.0 && s <= len)) continue;
        const Vec3 p = o + ray.dir * t;
        const Vec3 q = p - w * s;
        hit.t = t;
        hit.normal = normalized(q - w * ((rb + k * s) * k));
        return true;
    }
    return false;
}

// ---- torus: the quartic along the ray in the torus's own frame, its real
// roots isolated between the roots of its derivatives and then bisected.
// Bisection with a fixed number of steps cannot fail to end, and the ray is
// restarted at the bounding sphere so that the coefficients stay well scaled.

double evaluate(const double* c, int degree, double t) {
    double v = c[degree];
    for (int i = degree - 1; i >= 0; --i) v = v * t + c[i];
    return v;
}

// Whether `value`, the polynomial evaluated at t, is no larger than the
// error that evaluation can make: 2 * degree units of rounding of the sum
// of the terms' magnitudes.
bool within_rounding(const double* c, int degree, double t, double value) {
    double magnitude = std::fabs(c[degree]);
    for (int i = degree - 1; i >= 0; --i) magnitude = magnitude * std::fabs(t) + std::fabs(c[i]);
    return std::fabs(value) <= 2.0 * degree * DBL_EPSILON * magnitude;
}

// Roots of the polynomial c[0] + c[1] t + ... + c[degree] t^degree in
// [lo, hi], in increasing order; returns how many were stored (at most degree).
int roots_between(const double* c, int degree, double lo, double hi, double* out) {
    if (degree == 1) {
        if (c[1] == 0.0) return 0;
        const double t = -c[0] / c[1];
        if (!(t >= lo && t <= hi)) return 0;
        out[0] = t;
        return 1;
    }
    double derivative[4];
    for (int i = 1; i <= degree; ++i) derivative[i - 1] = c[i] * i;
    double breaks[6];
    int n_breaks = 0;
    breaks[n_breaks++] = lo;
    double turning[4];
    const int n_turning = roots_between(derivative, degree - 1, lo, hi, turning);
    for (int i = 0; i < n_turning; ++i) breaks[n_breaks++] = turning[i];
    breaks[n_breaks++] = hi;

    // A ray that grazes the surface meets a double root at a turning point,
    // where the value only touches zero; rounding leaves it a little on either
    // side, so a value there no larger than the rounding error counts as zero.
    double values[6];
    for (int i = 0; i < n_breaks; ++i) {
        values[i] = evaluate(c, degree, breaks[i]);
        if (i > 0 && i + 1 < n_breaks && within_rounding(c, degree, breaks[i], values[i]))
            values[i] = 0.0;
    }

    int found = 0;
    for (int i = 0; i + 1 < n_breaks; ++i) {
        double a = breaks[i], b = breaks[i + 1];
        double fa = values[i];
        const double fb = values[i + 1];
        if (fa == 0.0) {
            if (found == 0 || out[found - 1] != a) out[found++] = a;
            continue;
        }
        if (!((fa < 0.0) != (fb < 0.0)) || fb == 0.0) {
            if (fb == 0.0 && i + 2 == n_breaks) out[found++] = b;
            continue;
        }
        for (int step = 0; step < 100 && b - a > 0.0; ++step) {
            const double m = 0.5 * (a + b);
            if (m <= a || m >= b) break;
            const double fm = evaluate(c, degree, m);
            if ((fm < 0.0) == (fa < 0.0))
                a = m, fa = fm;
            else
                b = m;
        }
        out[found++] = 0.5 * (a + b);
        if (found == degree) break;
    }
    return found;
}

bool intersect_torus(Vec3 centre, Vec3 axis_in, double major, double minor, const Ray& ray,
                     double t_min, double t_max, Hit& hit) {
    const Vec3 w = normalized(axis_in);
    if (is_zero(w)) return false;
    const double big_r = std::fabs(major), small_r = std::fabs(minor);
    if (small_r == 0.0) return false;
    const Vec3 helper = std::fabs(w.x) < 0.9 ? Vec3{1.0, 0.0, 0.0} : Vec3{0.0, 1.0, 0.0};
    const Vec3 e1 = normalized(cross(w, helper));
    const Vec3 e2 = cross(w, e1);
    auto local = [&](Vec3 v) { return Vec3{dot(v, e1), dot(v, e2), dot(v, w)}; };

    // Clip the ray to a sphere that holds the torus, a little larger than
    // the one that touches it: a ray grazing the outer equator touches that
    // sphere at the same point and would have no interval left to search.
    const double bound = (big_r + small_r) * (1.0 + 1e-9);
    const Vec3 oc = ray.origin - centre;
    const double b = dot(oc, ray.dir);
    const double disc = b * b - (dot(oc, oc) - bound * bound);
    if (!(disc > 0.0)) return false;
    const double root = std::sqrt(disc);
    const double start = std::fmax(t_min, -b - root);
    const double stop = std::fmin(t_max, -b + root);
    if (!(start < stop)) return false;

    const Vec3 o = local(oc + ray.dir * start), d = local(ray.dir);
    const double bo = dot(o, d);
    const double k0 = dot(o, o) + big_r * big_r - small_r * small_r;
    const double r4 = 4.0 * big_r * big_r;
    const double c[5] = {
        k0 * k0 - r4 * (o.x * o.x + o.y * o.y),
        4.0 * bo * k0 - 2.0 * r4 * (o.x * d.x + o.y * d.y),
        4.0 * bo * bo + 2.0 * k0 - r4 * (d.x * d.x + d.y * d.y),
        4.0 * bo,
        1.0,
    };
    double roots[4];
    const int n = roots_between(c, 4, 0.0, stop - start, roots);
    for (int i = 0; i < n; ++i) {
        const double t = start + roots[i];
        if (!(t > t_min && t < t_max)) continue;
        const Vec3 p = o + d * roots[i];
        const double rho = std::sqrt(p.x * p.x + p.y * p.y);
        Vec3 normal = p;
        if (rho > 0.0) normal = p - Vec3{p.x * big_r / rho, p.y * big_r / rho, 0.0};
        normal = normalized(normal);
        hit.t = t;
        hit.normal = normalized(e1 * normal.x + e2 * normal.y + w * normal.z);
        return true;
    }
    return false;
}

}  // namespace

Geometry::Geometry(const Scene& scene) : scene_(scene), plane_normals_(scene.objects.size()) {
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const Object& o = scene.objects[i];
        if (o.shape == Shape::polygon)
            plane_normals_[i] = newell_normal(scene.points.data() + o.first, o.count);
    }
}

Bounds Geometry::bounds(std::size_t index) const {
    if (index >= scene_.objects.size()) {
        const Patch& patch = scene_.patches[index - scene_.objects.size()];
        const Vec3 a = scene_.vertices[patch.vertex[0]], b = scene_.vertices[patch.vertex[1]],
                   c = scene_.vertices[patch.vertex[2]];
        return {smaller(a, smaller(b, c)), larger(a, larger(b, c))};
    }
    const Object& object = scene_.objects[index];
    const Vec3* p = scene_.points.data() + object.first;
    switch (object.shape) {
    case Shape::polygon:
    case Shape::box: {
        Bounds b{p[0], p[0]};
        for (std::size_t i = 1; i < object.count; ++i)
            b = {smaller(b.lo, p[i]), larger(b.hi, p[i])};
        return b;
    }
    case Shape::sphere:
        return around(p[0], std::fabs(object.a));
    case Shape::cone: {
        const Bounds base = around(p[0], std::fabs(object.a)),
                     apex = around(p[1], std::fabs(object.b));
        return {smaller(base.lo, apex.lo), larger(base.hi, apex.hi)};
    }
    case Shape::torus:
        return around(p[0], std::fabs(object.a) + std::fabs(object.b));
    }
    return {};
}

bool Geometry::intersect(std::size_t index, const Ray& ray, double t_min, double t_max,
                         Hit& hit) const {
    if (index >= scene_.objects.size()) {
        const Patch& patch = scene_.patches[index - scene_.objects.size()];
        return intersect_patch(scene_.vertices[patch.vertex[0]], scene_.vertices[patch.vertex[1]],
                               scene_.vertices[patch.vertex[2]], ray, t_min, t_max, hit);
    }
    const Object& object = scene_.objects[index];
    const Vec3* p = scene_.points.data() + object.first;
    switch (object.shape) {
    case Shape::polygon:
        return intersect_polygon(p, object.count, plane_normals_[index], ray, t_min, t_max, hit);
    case Shape::sphere:
        return intersect_sphere(p[0], object.a, ray, t_min, t_max, hit);
    case Shape::box:
        return intersect_box(p[0], p[1], ray, t_min, t_max, hit);
    case Shape::cone:
        return intersect_cone(p[0], object.a, p[1], object.b, ray, t_min, t_max, hit);
    case Shape::torus:
        return intersect_torus(p[0], p[1], object.a, object.b, ray, t_min, t_max, hit);
    }
    return false;
}

void Geometry::complete(std::size_t index, const Ray& ray, Hit& hit) const {
    if (index >= scene_.objects.size())
        complete_patch(scene_, scene_.patches[index - scene_.objects.size()], ray, hit);
}

std::size_t Geometry::surface(std::size_t index) const {
    if (index >= scene_.objects.size())
        return scene_.patches[index - scene_.objects.size()].surface;
    return scene_.objects[index].surface;
}

}  // namespace polyray
