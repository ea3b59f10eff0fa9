#include "bvh.h"

#include <algorithm>
#include <cmath>

namespace polyray {
namespace {

constexpr std::uint32_t leaf_size = 4;
// Median splits halve the count at every level, so a million objects need
// about twenty levels; the stack of the walk is sized with room to spare.
constexpr int max_depth = 48;

Bounds merge(const Bounds& a, const Bounds& b) {
    return {{std::fmin(a.lo.x, b.lo.x), std::fmin(a.lo.y, b.lo.y), std::fmin(a.lo.z, b.lo.z)},
            {std::fmax(a.hi.x, b.hi.x), std::fmax(a.hi.y, b.hi.y), std::fmax(a.hi.z, b.hi.z)}};
}

double component(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Slab test against a node's box; fmin and fmax let the NaN of a ray lying in
// a slab's plane count as inside.
bool crosses(const Bounds& box, const Ray& ray, Vec3 inv, double t_min, double t_max) {
    const double tx1 = (box.lo.x - ray.origin.x) * inv.x, tx2 = (box.hi.x - ray.origin.x) * inv.x;
    const double ty1 = (box.lo.y - ray.origin.y) * inv.y, ty2 = (box.hi.y - ray.origin.y) * inv.y;
    const double tz1 = (box.lo.z - ray.origin.z) * inv.z, tz2 = (box.hi.z - ray.origin.z) * inv.z;
    double lo = std::fmax(
        t_min, std::fmax(std::fmin(tx1, tx2), std::fmax(std::fmin(ty1, ty2), std::fmin(tz1, tz2))));
    double hi = std::fmin(
        t_max, std::fmin(std::fmax(tx1, tx2), std::fmin(std::fmax(ty1, ty2), std::fmax(tz1, tz2))));
    return lo <= hi;
}

}  // namespace

Bvh::Bvh(const Scene& scene) : scene_(scene) {
    const std::size_t n = scene.objects.size();
    bounds_.reserve(n);
    centres_.reserve(n);
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Bounds b = object_bounds(scene, scene.objects[i]);
        bounds_.push_back(b);
        centres_.push_back((b.lo + b.hi) * 0.5);
        order_[i] = static_cast<std::uint32_t>(i);
    }
    if (n > 0) {
        nodes_.reserve(2 * n / leaf_size + 2);
        build(0, static_cast<std::uint32_t>(n), 0);
    }
}

void Bvh::build(std::uint32_t start, std::uint32_t count, int depth) {
    const std::size_t index = nodes_.size();
    nodes_.emplace_back();
    Bounds box = bounds_[order_[start]];
    Bounds centre_box{centres_[order_[start]], centres_[order_[start]]};
    for (std::uint32_t i = start + 1; i < start + count; ++i) {
        box = merge(box, bounds_[order_[i]]);
        centre_box = merge(centre_box, {centres_[order_[i]], centres_[order_[i]]});
    }
    nodes_[index].box = box;
    if (count <= leaf_size || depth >= max_depth) {
        nodes_[index].start = start;
        nodes_[index].count = count;
        return;
    }
    const Vec3 extent = centre_box.hi - centre_box.lo;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0
                     : extent.y >= extent.z                       ? 1
                                                                  : 2;
    const std::uint32_t half = count / 2;
    auto first = order_.begin() + start;
    // The object index breaks ties so that the order is strict and total.
    std::nth_element(first, first + half, first + count, [&](std::uint32_t a, std::uint32_t b) {
        const double ca = component(centres_[a], axis), cb = component(centres_[b], axis);
        return ca < cb || (!(cb < ca) && a < b);
    });
    build(start, half, depth + 1);
    nodes_[index].start = static_cast<std::uint32_t>(nodes_.size());
    build(start + half, count - half, depth + 1);
}

template <class OnLeaf>
void Bvh::walk(const Ray& ray, double t_min, double& t_max, OnLeaf&& on_leaf) const {
    if (nodes_.empty()) return;
    const Vec3 inv{1.0 / ray.dir.x, 1.0 / ray.dir.y, 1.0 / ray.dir.z};
    std::uint32_t stack[max_depth + 2];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (!crosses(node.box, ray, inv, t_min, t_max)) continue;
        if (node.count > 0) {
            for (std::uint32_t i = node.start; i < node.start + node.count; ++i)
                if (on_leaf(order_[i])) return;
        } else {
            stack[top++] = node.start;
            stack[top++] = static_cast<std::uint32_t>(&node - nodes_.data()) + 1;
        }
    }
}

bool Bvh::nearest(const Ray& ray, double t_min, double t_max, Hit& hit, std::size_t& object) const {
    bool found = false;
    walk(ray, t_min, t_max, [&](std::uint32_t i) {
        Hit h;
        if (intersect(scene_, scene_.objects[i], ray, t_min, t_max, h)) {
            hit = h;
            object = i;
            t_max = h.t;
            found = true;
        }
        return false;
    });
    return found;
}

bool Bvh::any(const Ray& ray, double t_min, double t_max) const {
    bool found = false;
    walk(ray, t_min, t_max, [&](std::uint32_t i) {
        Hit h;
        found = intersect(scene_, scene_.objects[i], ray, t_min, t_max, h);
        return found;
    });
    return found;
}

}  // namespace polyray
