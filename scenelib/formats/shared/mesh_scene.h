// The statements the mesh files share (OBJ, PLY, STL, 3MF): a scene kept
// until its end as objects of triangles in a right-handed frame, for a
// format whose finish() writes them.  Internal to the library.
//
// Each primitive call is one object (a box's faces, between begin_group
// and end_group, are one); an object holds its corners once each (equal in
// position, or in position and normal where the format keeps normals) and
// its triangles as indices from its first corner.  A triangle whose stored
// corners span no area is left out: a mesh checker counts it degenerate.
//
// The library's frame is left-handed, as POV-Ray's: each corner is
// mirrored (z -> -z) when it is stored, and each triangle's corners
// reversed, so that it still runs counterclockwise seen from outside in
// the right-handed file.  The turn of the mirrored up (the last
// viewpoint's, +Y before any) onto the format's up axis is only known at
// the scene's end, and finish() applies it (file_frame(), from
// vecmath::mat_right_handed).  Positions and
// normals are kept as 32-bit floats, what the binary formats write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenelib/formats/format.h"
#include "scenelib/formats/shared/block_store.h"

namespace scenelib {

// The largest count or size a mesh file states in its 32-bit fields: STL's
// triangle count, PLY's indices, 3MF's ZIP sizes and offsets.
constexpr std::uint64_t mesh_file_most = 0xFFFFFFFFu;

// The limit the mesh formats hold their fields to: mesh_file_most unless a
// test has lowered it, to see the refusal without gigabytes of triangles.
// The calling thread's own, taken when a scene opens; 0 restores it, and a
// value above it is held to it.
std::uint64_t mesh_file_limit();
void set_mesh_file_limit(std::uint64_t limit);

// Three floats: a stored position or normal.
struct Float3 {
    float v[3];
};

// One object: its material, its corners and its indices (three a triangle,
// counted from its first corner) in the scene's stores.
struct MeshObject {
    std::uint32_t material;
    std::uint64_t first_corner, corner_count;
    std::uint64_t first_index, index_count;
};

// The name of the material of a primitive without a surface, in the
// formats that name materials: surface names are identifiers, and this
// one is none, so it meets none of them.
constexpr const char* plain_material_name = "scenelib-plain";

// A surface as the mesh files state it.
struct MeshMaterial {
    std::string name;  // empty for the plain material of a primitive without a surface
    double color[3];
    double ambient, diffuse, reflection, specular, phong_exponent, transmission, ior;
};

// The turn from the stored (mirrored) frame to the file's: rows of a
// rotation matrix, applied as file = R stored.
struct FileFrame {
    double R[3][3];

    void apply(const float (&v)[3], double (&to)[3]) const;
};

class MeshScene : public SceneStatements {
public:
    static constexpr unsigned natively =
        native::polygon | native::patch | native::mesh | native::named_surfaces;

    // The format's name in messages; its up axis (1 for +Y, 2 for +Z, 0
    // to keep the caller's up, mirrored: vecmath::mat_right_handed);
    // whether corners keep their normals.
    MeshScene(const char* format, int up_axis, bool normals);

    // The camera, lights and background are not stated; the last
    // viewpoint's up sets the file's frame.
    void viewpoint(Output& out, Camera& c) override;
    void light(Output&, const Light&) override {}
    void background(Output&, const Vec4&) override {}
    void surface(Output& out, const Surface& s) override;
    void polygon(Output& out, const Corners& corners) override;
    void patch(Output& out, int n, const Vec4* vertices, const Vec4* normals) override;
    void mesh(Output& out, const Mesh& m) override;
    void begin_group(Output& out) override;
    void end_group(Output& out) override;

    // The names the formats that write names accept: those of the scene
    // languages' identifiers.
    static std::string surface_name_fault(const std::string& name) {
        return identifier_fault(name);
    }

protected:
    // What an object more of these many corners and triangles would make
    // of the scene; a format refuses it (Output::fail) where a field would
    // not hold it.  Called before anything of the object is stored.
    struct Totals {
        std::uint64_t objects, corners, triangles;
    };
    virtual void check_room(Output&, const Totals&) const {}

    // The rotation from the stored frame to the file's.
    FileFrame file_frame() const;
    const std::vector<MeshObject>& objects() const { return objects_; }
    const std::vector<MeshMaterial>& materials() const { return materials_; }
    const BlockStore<Float3, 14>& positions() const { return positions_; }
    const BlockStore<Float3, 14>& normals() const { return normals_; }
    const BlockStore<std::uint32_t, 16>& indices() const { return indices_; }
    std::uint64_t triangle_count() const { return indices_.size() / 3; }
    std::uint64_t limit() const { return limit_; }
    [[noreturn]] void out_of_memory(Output& out) const;
    // Whether the file has begun to go out: a second finish after a write
    // error does not write it again.
    bool file_begun() const { return written_; }
    void begin_file() { written_ = true; }

private:
    struct Corner {
        Float3 position, normal;
    };

    // Room for an object (or its next fan) of corners and triangles more,
    // the format's limits checked, and in the table where the corners are
    // to be shared; a new object unless a group is open.  Where normals
    // without direction take their triangles' faces, one position may be
    // stored with several normals: stored is then the most corners the
    // call can store (three a triangle), which the room and the table
    // hold, while the limits count corners.
    void open_object(Output& out, std::uint64_t corners, std::uint64_t triangles, bool table = true,
                     std::uint64_t stored = 0);
    void close_object();
    std::uint32_t material(Output& out);
    std::uint32_t corner(const Corner& c);
    // The stored triangle a, b, c, turned to face its normals where they
    // say otherwise; index(k, corner) gives the index of its corner k.
    template <class Index>
    void add_triangle(const Corner& a, const Corner& b, const Corner& c, Index index);
    void add_fan(Output& out, int n, const Vec4* vertices, const Vec4* normals);
    void add_polygon(Output& out, const Vec4* corners, int n);

    const char* format_;
    bool written_ = false;
    int up_axis_;
    bool keep_normals_;
    std::uint64_t limit_;
    Vec4 up_{0.0, 1.0, 0.0, 0.0};
    std::vector<MeshMaterial> materials_;
    long plain_material_ = -1;
    std::vector<MeshObject> objects_;
    bool object_open_ = false;
    int group_depth_ = 0;
    BlockStore<Float3, 14> positions_;
    BlockStore<Float3, 14> normals_;
    BlockStore<std::uint32_t, 16> indices_;
    // The open object's corners by their hash: indices plus one (0 empty).
    std::vector<std::uint32_t> table_;
    // A polygon's corners, or those of a group's polygons, and their
    // counts; the normals of a polygon's corners.
    std::vector<Vec4> group_corners_;
    std::vector<int> group_sizes_;
    std::vector<Vec4> normals_scratch_;
};

// Records of fixed size gathered and handed to the output a batch at a
// time: one append for many small records.
class RecordBatch {
public:
    explicit RecordBatch(Output& out) : out_(out) {}
    RecordBatch(const RecordBatch&) = delete;
    RecordBatch& operator=(const RecordBatch&) = delete;
    // Room for the next record of bytes (at most 64).
    char* next(std::size_t bytes) {
        if (used_ + bytes > sizeof buffer_) flush();
        char* at = buffer_ + used_;
        used_ += bytes;
        return at;
    }
    void flush() {
        out_.append(buffer_, used_);
        used_ = 0;
    }

private:
    Output& out_;
    char buffer_[16384];
    std::size_t used_ = 0;
};

// Little-endian fields, written byte by byte whatever the host's order.
inline void put_u16(char* to, std::uint32_t value) {
    to[0] = static_cast<char>(value & 0xFF);
    to[1] = static_cast<char>((value >> 8) & 0xFF);
}
inline void put_u32(char* to, std::uint64_t value) {
    for (int k = 0; k < 4; ++k) to[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}
void put_f32(char* to, float value);

// A colour component in [0, 1] as a byte, rounded.
unsigned char colour_byte(double value);

}  // namespace scenelib
