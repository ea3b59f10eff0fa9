// A bounding-volume hierarchy over a scene's objects, built once per image,
// so that meshes of many thousands of patches trace quickly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shapes.h"

namespace polyray {

class Bvh {
public:
    // Built on up to `threads` threads, the same hierarchy for any number.
    explicit Bvh(const Geometry& geometry, unsigned threads = 1);

    // The nearest hit with t_min < t < t_max, completed for shading;
    // `object` receives its index.
    bool nearest(const Ray& ray, double t_min, double t_max, Hit& hit, std::size_t& object) const;
    // Whether anything lies on the ray with t_min < t < t_max; it stops at
    // the first hit it finds.
    bool any(const Ray& ray, double t_min, double t_max) const;

    // The bytes its nodes and object order take.
    std::size_t bytes() const {
        return node_count_ * sizeof(Node) + order_.size() * sizeof(std::uint32_t);
    }

private:
    // A box in floats rounded outwards, so that it still holds everything
    // its double-precision original held.
    struct Box {
        float lo[3];
        float hi[3];
    };
    // 32 bytes.
    struct Node {
        Box box;
        std::uint32_t start;  // leaf: first entry of order_; inner: index of the far child
        std::uint32_t count;  // objects in a leaf, 0 for an inner node (near child follows it)
    };

    // Every object's box while the hierarchy is built, and the depth down
    // to which the halves of a node are built side by side.
    struct Build {
        const std::vector<Box>& boxes;
        int parallel_depth;
    };
    // Writes the subtree over order_[start, start + count) from slot
    // `index` on; returns how many nodes it wrote.
    std::size_t build(const Build& work, std::uint32_t index, std::uint32_t start,
                      std::uint32_t count, int depth);
    template <class OnLeaf>
    void walk(const Ray& ray, double t_min, double& t_max, OnLeaf&& on_leaf) const;

    const Geometry& geometry_;
    std::vector<std::uint32_t> order_;
    std::unique_ptr<Node[]> nodes_;
    std::size_t node_count_ = 0;
};

}  // namespace polyray
