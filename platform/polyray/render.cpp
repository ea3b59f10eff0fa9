#include "render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <thread>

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
    Tracer(const Scene& scene, unsigned threads)
        : scene_(scene), geometry_(scene), bvh_(geometry_, threads) {
        exponents_.reserve(scene.surfaces.size());
        for (const Surface& s : scene.surfaces)
            exponents_.push_back(phong_exponent(s.microfacet_angle));
    }

    // `rays` counts every ray traced, shadow rays included.
    Vec3 trace(const Ray& ray, double t_min, int depth, std::uint64_t& rays) const {
        ++rays;
        Hit hit;
        std::size_t index = 0;
        if (is_zero(ray.dir) || !bvh_.nearest(ray, t_min, HUGE_VAL, hit, index))
            return scene_.background;
        return shade(ray, hit, geometry_.surface(index), depth, rays);
    }

private:
    Vec3 shade(const Ray& ray, const Hit& hit, std::size_t surface, int depth,
               std::uint64_t& rays) const {
        const Surface& s = scene_.surfaces[surface];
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
        const double exponent = exponents_[surface];
        for (const Light& light : scene_.lights) {
            const Vec3 to_light = light.position - outside;
            const double distance = length(to_light);
            if (!(distance > 0.0)) continue;
            const Vec3 l = to_light * (1.0 / distance);
            const double n_dot_l = dot(n, l);
            if (n_dot_l <= 0.0) continue;
            ++rays;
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
            colour += trace({outside, mirrored}, 0.0, depth + 1, rays) * s.reflection;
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
            colour += trace(onward, 0.0, depth + 1, rays) * s.transmission;
        }
        return colour;
    }

    const Scene& scene_;
    Geometry geometry_;
    Bvh bvh_;
    std::vector<double> exponents_;  // the Phong exponent of each surface
};

}  // namespace

double phong_exponent(double angle_degrees) {
    const double a = (angle_degrees * pi) / 180.0;
    if (a <= 0.0) return 100000.0;
    if (a < 0.7853981633974483) return -(std::log(2.0) / std::log(std::cos(a * 2.0)));
    return 1e-6;
}

namespace {

// The primary rays of one image: pixel centres on a screen at distance 1.
class PrimaryRays {
public:
    explicit PrimaryRays(const Camera& cam)
        : width_(cam.width),
          height_(cam.height),
          from_(cam.from),
          d_(normalized(cam.at - cam.from)) {
        // The screen's right is up x (at - from), the handedness of the
        // camera vectors our library writes for POV-Ray, so that one scene
        // written in both formats gives one picture.
        right_ = normalized(cross(cam.up, d_));
        up_ = normalized(cross(d_, right_));
        half_height_ = std::tan(cam.angle * pi / 360.0);
        half_width_ = cam.aspect * half_height_;
    }
    Ray ray(int col, int row) const {
        const double v = 1.0 - 2.0 * (row + 0.5) / height_;
        const double u = 2.0 * (col + 0.5) / width_ - 1.0;
        return {from_, normalized(d_ + right_ * (u * half_width_) + up_ * (v * half_height_))};
    }

private:
    int width_, height_;
    Vec3 from_, d_, right_, up_;
    double half_height_ = 0.0, half_width_ = 0.0;
};

}  // namespace

Image render(const Scene& scene, const RenderOptions& options) {
    const Camera& cam = scene.camera;
    const double t_min = std::fmax(cam.hither, 0.0);
    Image image;
    image.width = cam.width;
    image.height = cam.height;
    const auto row_bytes = static_cast<std::size_t>(cam.width) * 3;
    image.rgb.resize(row_bytes * static_cast<std::size_t>(cam.height));
    const unsigned threads =
        std::max(1u, options.threads > 0 ? options.threads : std::thread::hardware_concurrency());
    const Tracer tracer(scene, threads);
    const PrimaryRays camera(cam);

    // Each thread takes the next row not yet taken; a pixel's colour depends
    // on its ray alone, so the picture does not depend on who traced it.
    std::atomic<int> next_row{0}, rows_done{0};
    std::atomic<std::uint64_t> rays_traced{0};
    auto work = [&](bool reports) {
        std::uint64_t rays = 0;
        for (int row = next_row++; row < cam.height; row = next_row++) {
            unsigned char* out = image.rgb.data() + static_cast<std::size_t>(row) * row_bytes;
            for (int col = 0; col < cam.width; ++col) {
                const Vec3 c = tracer.trace(camera.ray(col, row), t_min, 0, rays);
                *out++ = to_byte(c.x);
                *out++ = to_byte(c.y);
                *out++ = to_byte(c.z);
            }
            const int done = ++rows_done;
            if (reports && options.progress) options.progress(done, cam.height);
        }
        rays_traced += rays;
    };
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < std::min(threads, static_cast<unsigned>(cam.height)); ++i)
            helpers.emplace_back(work, false);
    } catch (const std::system_error&) {
        // Fewer threads than asked for draw the same picture.
    }
    work(true);
    for (std::thread& helper : helpers) helper.join();
    if (options.progress) options.progress(rows_done, cam.height);
    if (options.rays) *options.rays = rays_traced;
    return image;
}

}  // namespace polyray
