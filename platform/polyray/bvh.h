// A bounding-volume hierarchy over a scene's objects, built once per image,
// so that meshes of many thousands of patches trace quickly.
#pragma once

#include <cstdint>
#include <vector>

#include "scene.h"
#include "shapes.h"

namespace polyray {

class Bvh {
public:
    explicit Bvh(const Scene& scene);

    // The nearest hit with t_min < t < t_max; `object` receives its index.
    bool nearest(const Ray& ray, double t_min, double t_max, Hit& hit, std::size_t& object) const;
    // Whether anything lies on the ray with t_min < t < t_max.
    bool any(const Ray& ray, double t_min, double t_max) const;

private:
    struct Node {
        Bounds box;
        std::uint32_t start = 0;  // leaf: first entry of order_; inner: index of the right child
        std::uint32_t count = 0;  // objects in a leaf, 0 for an inner node (left child follows it)
    };

    void build(std::uint32_t start, std::uint32_t count, int depth);
    template <class OnLeaf>
    void walk(const Ray& ray, double t_min, double& t_max, OnLeaf&& on_leaf) const;

    const Scene& scene_;
    std::vector<Bounds> bounds_;
    std::vector<Vec3> centres_;
    std::vector<std::uint32_t> order_;
    std::vector<Node> nodes_;
};

}  // namespace polyray
