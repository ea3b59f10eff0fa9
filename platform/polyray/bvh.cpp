#include "bvh.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <system_error>

namespace polyray {
namespace {

// The surface-area split stops where one more level costs more than it
// saves; beyond this many objects a leaf is split whatever the estimate.
constexpr std::uint32_t max_leaf_size = 8;
// Centres are sorted into this many bins along the widest axis of a node,
// and the split is sought between bins.
constexpr int bin_count = 16;
// Testing a node's two children costs about as much as testing one patch.
constexpr double traversal_cost = 1.0;
// The splits can be lopsided, so depth, not the object count, bounds the
// stack of the walk; a node this deep becomes a leaf whatever it holds.
constexpr int max_depth = 64;
// The two halves of a node are built side by side down to this depth (up
// to 2^depth threads), where a node holds this many objects at least.
constexpr int max_parallel_depth = 4;
constexpr std::uint32_t min_parallel_count = 50000;

Bounds merge(const Bounds& a, const Bounds& b) { return {smaller(a.lo, b.lo), larger(a.hi, b.hi)}; }

double component(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Half the surface area, which is all the split's cost estimate compares.
double half_area(const Bounds& b) {
    const Vec3 e = b.hi - b.lo;
    return e.x * e.y + e.y * e.z + e.z * e.x;
}

float rounded_down(double v) {
    float f = static_cast<float>(v);
    if (f > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
float rounded_up(double v) {
    float f = static_cast<float>(v);
    if (f < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// A ray as the slab test wants it.  An axis along which the ray does not
// move gets an inverse of 0: the ray is then inside that slab for its whole
// length or nowhere, as its origin says, so a ray lying in a slab's plane
// counts as inside it.
struct Slabs {
    explicit Slabs(const Ray& ray) {
        const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const double d[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
        for (int i = 0; i < 3; ++i) {
            origin[i] = o[i];
            inv[i] = 1.0 / d[i];
            if (!std::isfinite(inv[i])) inv[i] = 0.0;
        }
    }
    double origin[3];
    double inv[3];
};

// Narrows [near, far] to where the ray is inside one slab; false when it
// is never inside.
inline bool clip(double lo, double hi, double origin, double inv, double& near, double& far) {
    if (inv == 0.0) return origin >= lo && origin <= hi;
    double a = (lo - origin) * inv, b = (hi - origin) * inv;
    if (inv < 0.0) std::swap(a, b);
    near = larger(near, a);
    far = smaller(far, b);
    return true;
}

template <class Box>
Box outward(const Bounds& b) {
    return {{rounded_down(b.lo.x), rounded_down(b.lo.y), rounded_down(b.lo.z)},
            {rounded_up(b.hi.x), rounded_up(b.hi.y), rounded_up(b.hi.z)}};
}
template <class Box>
Bounds widened(const Box& b) {
    return {{b.lo[0], b.lo[1], b.lo[2]}, {b.hi[0], b.hi[1], b.hi[2]}};
}
template <class Box>
Vec3 centre(const Box& b) {
    const Bounds d = widened(b);
    return (d.lo + d.hi) * 0.5;
}

}  // namespace

// The boxes are kept in floats while building, a quarter of what the
// bounds and centres in doubles took, which matters for millions of
// patches; the nodes may take twice the objects' count, but only the
// part written counts against memory.
Bvh::Bvh(const Geometry& geometry, unsigned threads) : geometry_(geometry) {
    const std::size_t n = geometry.size();
    std::vector<Box> boxes;
    boxes.reserve(n);
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        boxes.push_back(outward<Box>(geometry.bounds(i)));
        order_[i] = static_cast<std::uint32_t>(i);
    }
    if (n > 0) {
        // Not value-initialised: only the nodes written are ever touched.
        nodes_.reset(new Node[2 * n - 1]);
        Build work{boxes, 0};
        while (work.parallel_depth < max_parallel_depth && (1u << work.parallel_depth) < threads)
            ++work.parallel_depth;
        node_count_ = build(work, 0, 0, static_cast<std::uint32_t>(n), 0);
    }
}

std::size_t Bvh::build(const Build& work, std::uint32_t index, std::uint32_t start,
                       std::uint32_t count, int depth) {
    const std::vector<Box>& boxes = work.boxes;
    const auto bounds_of = [&](std::uint32_t object) { return widened(boxes[object]); };
    const auto centre_of = [&](std::uint32_t object) { return centre(boxes[object]); };
    Bounds box = bounds_of(order_[start]);
    Bounds centre_box{centre_of(order_[start]), centre_of(order_[start])};
    std::uint32_t largest = start;
    double largest_area = half_area(box);
    for (std::uint32_t i = start + 1; i < start + count; ++i) {
        const Bounds b = bounds_of(order_[i]);
        box = merge(box, b);
        centre_box = merge(centre_box, {centre_of(order_[i]), centre_of(order_[i])});
        if (half_area(b) > largest_area) largest = i, largest_area = half_area(b);
    }
    Node& node = nodes_[index];
    node.box = outward<Box>(box);
    node.start = start;
    node.count = count;
    if (count <= 2 || depth >= max_depth) return 1;

    const Vec3 extent = centre_box.hi - centre_box.lo;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0
                     : extent.y >= extent.z                       ? 1
                                                                  : 2;
    const double lo = component(centre_box.lo, axis), width = component(extent, axis);
    auto first = order_.begin() + start, last = first + count;
    auto middle = first + count / 2;
    if (width > 0.0) {
        const double scale = bin_count / width;
        auto bin_of = [&](std::uint32_t object) {
            const int b = static_cast<int>((component(centre_of(object), axis) - lo) * scale);
            return std::min(b, bin_count - 1);
        };
        std::uint32_t in_bin[bin_count] = {};
        Bounds bin_box[bin_count];
        for (auto it = first; it != last; ++it) {
            const int b = bin_of(*it);
            bin_box[b] = in_bin[b]++ == 0 ? bounds_of(*it) : merge(bin_box[b], bounds_of(*it));
        }
        // right_cost[k]: area times count of bins k and above.
        double right_cost[bin_count] = {};
        Bounds right;
        std::uint32_t right_count = 0;
        for (int b = bin_count - 1; b > 0; --b) {
            if (in_bin[b] > 0) right = right_count == 0 ? bin_box[b] : merge(right, bin_box[b]);
            right_count += in_bin[b];
            right_cost[b] = right_count == 0 ? 0.0 : half_area(right) * right_count;
        }
        Bounds left;
        std::uint32_t left_count = 0;
        int best_split = 0;
        double best_cost = HUGE_VAL;
        for (int b = 1; b < bin_count; ++b) {
            if (in_bin[b - 1] > 0)
                left = left_count == 0 ? bin_box[b - 1] : merge(left, bin_box[b - 1]);
            left_count += in_bin[b - 1];
            if (left_count == 0 || left_count == count) continue;
            const double cost = half_area(left) * left_count + right_cost[b];
            if (cost < best_cost) best_cost = cost, best_split = b;
        }
        // A split between centres cannot take out one object that is far
        // larger than the rest, a floor under a mesh, say, whose centre lies
        // among theirs; so that object alone is the other candidate where
        // it spans much of the node.
        const double area = half_area(box);
        double alone_cost = HUGE_VAL;
        if (2.0 * largest_area >= area) {
            Bounds rest;
            bool any_rest = false;
            for (std::uint32_t i = start; i < start + count; ++i) {
                if (i == largest) continue;
                rest = any_rest ? merge(rest, bounds_of(order_[i])) : bounds_of(order_[i]);
                any_rest = true;
            }
            alone_cost = largest_area + half_area(rest) * (count - 1);
        }
        if (count <= max_leaf_size &&
            traversal_cost * area + std::min(best_cost, alone_cost) >= area * count)
            return 1;
        if (alone_cost < best_cost) {
            std::iter_swap(order_.begin() + largest, last - 1);
            middle = last - 1;
        } else if (best_split > 0) {
            middle = std::partition(
                first, last, [&](std::uint32_t object) { return bin_of(object) < best_split; });
        }
    } else if (count <= max_leaf_size) {
        return 1;  // every centre at one point: no split separates them
    }
    const auto half = static_cast<std::uint32_t>(middle - first);
    const std::uint32_t near = index + 1;
    nodes_[index].count = 0;
    if (depth < work.parallel_depth && count >= min_parallel_count) {
        // A subtree over k objects has at most 2k - 1 nodes, so the far
        // half can start after all the near one may take and be built at
        // the same time.  The slots the near half leaves unused lie at its
        // end, are never written and cost no memory.  Only where the nodes
        // lie depends on the threads, not which nodes there are.
        const std::uint32_t far = index + 2 * half;
        nodes_[index].start = far;
        std::future<std::size_t> far_built;
        try {
            far_built = std::async(std::launch::async, [&] {
                return build(work, far, start + half, count - half, depth + 1);
            });
        } catch (const std::system_error&) {
            // No thread to spare: the far half is built here after all.
        }
        if (far_built.valid()) {
            const std::size_t written = build(work, near, start, half, depth + 1);
            return 1 + written + far_built.get();
        }
        const std::size_t written = build(work, near, start, half, depth + 1);
        return 1 + written + build(work, far, start + half, count - half, depth + 1);
    }
    const std::size_t written = build(work, near, start, half, depth + 1);
    const auto far = static_cast<std::uint32_t>(near + written);
    nodes_[index].start = far;
    return 1 + written + build(work, far, start + half, count - half, depth + 1);
}

namespace {

// Where the ray enters a node's box, if it does within [t_min, t_max].
template <class Node>
inline bool enters(const Node& node, const Slabs& s, double t_min, double t_max, double& entry) {
    double near = t_min, far = t_max;
    const auto& box = node.box;
    if (!clip(box.lo[0], box.hi[0], s.origin[0], s.inv[0], near, far) ||
        !clip(box.lo[1], box.hi[1], s.origin[1], s.inv[1], near, far) ||
        !clip(box.lo[2], box.hi[2], s.origin[2], s.inv[2], near, far))
        return false;
    entry = near;
    return near <= far;
}

}  // namespace

// Children are visited nearer entry first, so that the first hits found
// are near ones and shorten the ray for everything after them.
template <class OnLeaf>
void Bvh::walk(const Ray& ray, double t_min, double& t_max, OnLeaf&& on_leaf) const {
    if (node_count_ == 0) return;
    const Slabs slabs(ray);
    struct Entry {
        std::uint32_t node;
        double t;
    };
    Entry stack[max_depth + 2];
    int top = 0;
    double t = 0.0;
    if (!enters(nodes_[0], slabs, t_min, t_max, t)) return;
    stack[top++] = {0, t};
    while (top > 0) {
        const Entry e = stack[--top];
        if (e.t > t_max) continue;  // a hit nearer than this box was found since
        const Node& node = nodes_[e.node];
        if (node.count > 0) {
            for (std::uint32_t i = node.start; i < node.start + node.count; ++i)
                if (on_leaf(order_[i])) return;
            continue;
        }
        Entry near{e.node + 1, 0.0}, far{node.start, 0.0};
        const bool near_hit = enters(nodes_[near.node], slabs, t_min, t_max, near.t);
        const bool far_hit = enters(nodes_[far.node], slabs, t_min, t_max, far.t);
        if (near_hit && far_hit) {
            if (far.t < near.t) std::swap(near, far);
            stack[top++] = far;
            stack[top++] = near;
        } else if (near_hit) {
            stack[top++] = near;
        } else if (far_hit) {
            stack[top++] = far;
        }
    }
}

bool Bvh::nearest(const Ray& ray, double t_min, double t_max, Hit& hit, std::size_t& object) const {
    bool found = false;
    walk(ray, t_min, t_max, [&](std::uint32_t i) {
        Hit h;
        if (geometry_.intersect(i, ray, t_min, t_max, h)) {
            hit = h;
            object = i;
            t_max = h.t;
            found = true;
        }
        return false;
    });
    if (found) geometry_.complete(object, ray, hit);
    return found;
}

bool Bvh::any(const Ray& ray, double t_min, double t_max) const {
    bool found = false;
    walk(ray, t_min, t_max, [&](std::uint32_t i) {
        Hit h;
        found = geometry_.intersect(i, ray, t_min, t_max, h);
        return found;
    });
    return found;
}

}  // namespace polyray
