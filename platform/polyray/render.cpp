#include "render.h"

#include <algorithm>
#include <cmath>

#include "bvh.h"
#include "shapes.h"

namespace polyray {
namespace {

constexpr double pi = 3.141592653589793;

// Secondary rays leave a surface this far off it, relative to the size of
// the coordinates, so that a surface does not shadow or reflect itself.
double offset_at(Vec3 p) {
    return 1e-7 * (1.0 + std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
}

unsigned char to_byte(double c) {
    if (!(c > 0.0)) return 0;  // NaN too
    if (c >= 1.0) return 255;
    return static_cast<unsigned char>(c * 255.0 + 0.5);
}

class Tracer {
public:
    explicit Tracer(const Scene& scene) : scene_(scene), bvh_(scene) {}

    Vec3 trace(const Ray& ray, double t_min, int depth) const {
        Hit hit;
        std::size_t index = 0;
        if (is_zero(ray.dir) || !bvh_.nearest(ray, t_min, HUGE_VAL, hit, index))
            return scene_.background;
        return shade(ray, hit, scene_.surfaces[scene_.objects[index].surface], depth);
    }

private:
    Vec3 shade(const Ray& ray, const Hit& hit, const Surface& s, int depth) const {
        const Vec3 p = ray.origin + ray.dir * hit.t;
        // Shade the side the ray sees; a normal pointing away from it means
        // the ray is leaving a closed object.
        Vec3 n = hit.normal;
        const bool entering = dot(n, ray.dir) <= 0.0;
        const Vec3 lift = entering ? hit.lift : Vec3{};
        if (!entering) n = -n;
        if (is_zero(n)) n = -ray.dir;
        const double offset = offset_at(p);
        const Vec3 outside = p + lift + n * offset;

        Vec3 colour = s.ambient_colour * s.ambient;
        const double exponent = phong_exponent(s.microfacet_angle);
        for (const Light& light : scene_.lights) {
            const Vec3 to_light = light.position - outside;
            const double distance = length(to_light);
            if (!(distance > 0.0)) continue;
            const Vec3 l = to_light * (1.0 / distance);
            const double n_dot_l = dot(n, l);
            if (n_dot_l <= 0.0) continue;
            if (bvh_.any({outside, l}, 0.0, distance)) continue;
            colour += light.colour * s.diffuse_colour * (s.diffuse * n_dot_l);
            if (s.specular != 0.0) {
                const Vec3 mirrored = n * (2.0 * n_dot_l) - l;
                const double r_dot_v = -dot(mirrored, ray.dir);
                if (r_dot_v > 0.0)
                    colour += light.colour * (s.specular * std::pow(r_dot_v, exponent));
            }
        }
        if (depth >= max_trace_depth) return colour;

        const double d_dot_n = dot(ray.dir, n);
        if (s.reflection != 0.0) {
            const Vec3 mirrored = normalized(ray.dir - n * (2.0 * d_dot_n));
            colour += trace({outside, mirrored}, 0.0, depth + 1) * s.reflection;
        }
        if (s.transmission != 0.0) {
            const double eta = s.ior > 0.0 ? (entering ? 1.0 / s.ior : s.ior) : 1.0;
            const double cos_i = -d_dot_n;
            const double k = 1.0 - eta * eta * (1.0 - cos_i * cos_i);
            Ray onward{p - n * offset, ray.dir};
            if (k >= 0.0)
                onward.dir = normalized(ray.dir * eta + n * (eta * cos_i - std::sqrt(k)));
            else
                onward = {outside,
                          normalized(ray.dir - n * (2.0 * d_dot_n))};  // total internal reflection
            colour += trace(onward, 0.0, depth + 1) * s.transmission;
        }
        return colour;
    }

    const Scene& scene_;
    Bvh bvh_;
};

}  // namespace

double phong_exponent(double angle_degrees) {
    const double a = (angle_degrees * pi) / 180.0;
    if (a <= 0.0) return 100000.0;
    if (a < 0.7853981633974483) return -(std::log(2.0) / std::log(std::cos(a * 2.0)));
    return 1e-6;
}

Image render(const Scene& scene) {
    const Camera& cam = scene.camera;
    // The screen's right is up x (at - from), the handedness of the camera
    // vectors our library writes for POV-Ray, so that one scene written in
    // both formats gives one picture.
    const Vec3 d = normalized(cam.at - cam.from);
    const Vec3 right = normalized(cross(cam.up, d));
    const Vec3 up = normalized(cross(d, right));
    const double half_height = std::tan(cam.angle * pi / 360.0);
    const double half_width = cam.aspect * half_height;
    const double t_min = std::fmax(cam.hither, 0.0);

    Image image;
    image.width = cam.width;
    image.height = cam.height;
    image.rgb.resize(static_cast<std::size_t>(cam.width) * static_cast<std::size_t>(cam.height) *
                     3);
    const Tracer tracer(scene);
    std::size_t k = 0;
    for (int row = 0; row < cam.height; ++row) {
        const double v = 1.0 - 2.0 * (row + 0.5) / cam.height;
        for (int col = 0; col < cam.width; ++col) {
            const double u = 2.0 * (col + 0.5) / cam.width - 1.0;
            const Vec3 dir = normalized(d + right * (u * half_width) + up * (v * half_height));
            const Vec3 c = tracer.trace({cam.from, dir}, t_min, 0);
            image.rgb[k++] = to_byte(c.x);
            image.rgb[k++] = to_byte(c.y);
            image.rgb[k++] = to_byte(c.z);
        }
    }
    return image;
}

}  // namespace polyray
