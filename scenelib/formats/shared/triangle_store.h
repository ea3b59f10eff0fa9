// The triangles of a whole scene, kept until its end as 32-bit floats, for
// a format that writes its geometry as one block of corners and one of
// indices (glb).  Internal to the library.
//
// The scene is a list of parts, each a run of triangles of one material
// over corners of its own: a mesh call is one part, and so is each run of
// consecutive fans (patches and polygons) with one material.  A corner is
// a position and its normal side by side (24 bytes), all of the scene's in
// one store and all its indices in another; each part begins at its own
// offset in these, so nothing is copied when a run ends.  The corners of
// consecutive fans are shared through a small table of the corners last
// stored, so the library's meshes keep about one corner for two triangles.
// A triangle whose stored corners span no area (two equal corners, or
// three on a line) is left out: viewers draw nothing of it.  Every
// triangle keeps the order of its corners as given (which side its
// normals point to is the caller's business), or, for a right-handed file,
// is kept mirrored.
//
// A large mesh is converted and checked on several threads, each its own
// range of corners and then of triangles, and merged in order, so that
// the bytes are those of one thread (mesh_threads says how many).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scenelib/formats/shared/block_store.h"
#include "scenelib/internal/threads.h"
#include "scenelib/types.h"

namespace scenelib {

// One corner as the store holds it.
struct StoredCorner {
    float position[3];
    float normal[3];
};
static_assert(sizeof(StoredCorner) == 24, "a corner is six floats without padding");

// A run of triangles of one material: its corners and indices in the two
// stores (indices counted from its first corner), the extremes of its
// positions.
struct StoredPart {
    std::uint32_t material;
    std::uint64_t first_corner, corner_count;
    std::uint64_t first_index, index_count;
    float min[3], max[3];
};

// x, y and z of p as floats.
inline void put_floats(float* to, const Vec4& p) {
    to[0] = static_cast<float>(p.x);
    to[1] = static_cast<float>(p.y);
    to[2] = static_cast<float>(p.z);
}

class TriangleStore {
public:
    using Corners = BlockStore<StoredCorner, 14>;
    using Indices = BlockStore<std::uint32_t, 16>;

    // How corners are kept: as given, or mirrored (z -> -z, the mirror of
    // vecmath::mat_right_handed) into a right-handed file's frame, each
    // triangle's last two corners exchanged, so that its front is still
    // the side from which the given corners run counterclockwise.
    enum class Frame { as_given, mirrored };

    explicit TriangleStore(Frame frame = Frame::as_given);
    ~TriangleStore();
    TriangleStore(const TriangleStore&) = delete;
    TriangleStore& operator=(const TriangleStore&) = delete;

    // Room for corners and indices more; false when memory is exhausted.
    bool reserve(std::uint64_t corners, std::uint64_t indices) {
        return corners_.reserve(corners) && indices_.reserve(indices);
    }
    // The table of recent corners that fans share, made at the first fan;
    // false when memory is exhausted.
    bool ready_for_fans();

    // The fan of triangles about the first corner of a patch or polygon of
    // n >= 3 corners whose numbers are finite as floats, in the open run of
    // the material or a new one; room for 3 (n - 2) corners and indices
    // reserved first.  A normal without direction takes its triangle's own.
    // Throws std::bad_alloc, storing nothing, when a new run cannot be had.
    void add_fan(std::uint32_t material, int n, const Vec4* vertices, const Vec4* normals);

    // What keeps a mesh's corners from being stored: the first corner, in
    // order, whose position is not finite as a float (normal false) or
    // whose normal is not finite (normal true).
    struct MeshFault {
        bool found = false;
        std::uint64_t corner = 0;
        bool normal = false;
    };
    // The corners of a whole mesh with valid indices, converted into the
    // room reserved beyond the stored ones and checked as they are read,
    // in one pass: nothing is stored yet, and the fault, if any, is
    // returned.  A normal of no direction takes the sum of its corner's
    // triangles' faces.  Throws std::bad_alloc only for such a mesh.
    MeshFault prepare_mesh(const Mesh& mesh);
    // The mesh prepare_mesh prepared without a fault, as a part of its own
    // with its triangles (those of no area left out), nothing of it
    // copied again.
    void add_mesh(std::uint32_t material, const Mesh& mesh);

    // Ends the run of fans; a part left without a triangle is dropped.
    void close_run();

    const std::vector<StoredPart>& parts() const { return parts_; }
    const Corners& corners() const { return corners_; }
    const Indices& indices() const { return indices_; }

private:
    struct RecentSlot;
    struct Extremes {
        float min[3], max[3];
    };

    StoredPart& open_part(std::uint32_t material, bool run);
    void store_corner(StoredPart& part, const StoredCorner& corner);
    std::uint32_t shared_corner(StoredPart& part, const StoredCorner& corner);
    void add_triangle(StoredPart& part, const Vec4& va, const Vec4& vb, const Vec4& vc,
                      const Vec4& na, const Vec4& nb, const Vec4& nc);

    bool mirrored_;
    std::vector<StoredPart> parts_;
    // Whether the last part takes the next fans.
    bool run_open_ = false;
    Corners corners_;
    Indices indices_;
    // Recently stored corners, by their hash.
    std::unique_ptr<RecentSlot[]> recent_;
    // The positions' extremes of the mesh prepared last.
    Extremes prepared_{};
};

}  // namespace scenelib
