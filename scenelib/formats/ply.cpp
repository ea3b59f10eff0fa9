// PLY (.ply), binary little-endian: a text header with the counts, then
// each vertex as float x y z, float nx ny nz and its surface's colour as
// uchar red green blue, then each face as a uchar 3 and three uint32
// indices.  The counts come first, so the scene is kept until its end
// (shared/mesh_scene.h) and written by finish().  Mesh tools read PLY in
// whatever frame it comes, so the caller's up is kept; the scene is only
// mirrored into the right-handed frame.  No camera, lights or background.
#include <string>

#include "scenelib/formats/shared/mesh_scene.h"

namespace scenelib {

namespace {

constexpr std::size_t vertex_bytes = 27;
constexpr std::size_t face_bytes = 13;

class Ply final : public MeshScene {
public:
    static constexpr FormatDescription description{
        SceneFormat::ply, "ply",   {".ply", Handedness::right_converted, Encoding::binary},
        natively,         nullptr, "viewpoint, light, background"};

    Ply() : MeshScene("ply", 0, true) {}

    // PLY carries no names.
    static std::string surface_name_fault(const std::string&) { return ""; }

    void finish(Output& out) override {
        if (file_begun()) return;
        begin_file();
        out.emit(
            "ply\n"
            "format binary_little_endian 1.0\n"
            "comment written by scenelib\n"
            "element vertex %d\n"
            "property float x\n"
            "property float y\n"
            "property float z\n"
            "property float nx\n"
            "property float ny\n"
            "property float nz\n"
            "property uchar red\n"
            "property uchar green\n"
            "property uchar blue\n"
            "element face %d\n"
            "property list uchar uint vertex_indices\n"
            "end_header\n",
            static_cast<long long>(positions().size()), static_cast<long long>(triangle_count()));
        out.reserve(vertex_bytes * std::uint64_t{positions().size()} +
                    face_bytes * triangle_count());
        const FileFrame frame = file_frame();
        RecordBatch batch(out);
        for (const MeshObject& o : objects()) {
            const MeshMaterial& m = materials()[o.material];
            const unsigned char rgb[3] = {colour_byte(m.color[0]), colour_byte(m.color[1]),
                                          colour_byte(m.color[2])};
            for (std::uint64_t k = o.first_corner; k < o.first_corner + o.corner_count; ++k) {
                double p[3], n[3];
                frame.apply(positions()[k].v, p);
                frame.apply(normals()[k].v, n);
                char* r = batch.next(vertex_bytes);
                for (int i = 0; i < 3; ++i) put_f32(r + 4 * i, static_cast<float>(p[i]));
                for (int i = 0; i < 3; ++i) put_f32(r + 12 + 4 * i, static_cast<float>(n[i]));
                for (int i = 0; i < 3; ++i) r[24 + i] = static_cast<char>(rgb[i]);
            }
        }
        for (const MeshObject& o : objects()) {
            for (std::uint64_t t = 0; t < o.index_count; t += 3) {
                char* r = batch.next(face_bytes);
                r[0] = 3;
                for (int k = 0; k < 3; ++k)
                    put_u32(r + 1 + 4 * k, o.first_corner + indices()[o.first_index + t + k]);
            }
        }
        batch.flush();
    }

protected:
    // The faces' indices are 32-bit.
    void check_room(Output& out, const Totals& after) const override {
        if (after.corners > limit())
            out.fail(
                "ply: the scene would have more than %d vertices, the most 32-bit indices number\n",
                static_cast<long long>(limit()));
    }
};

}  // namespace

const Format& ply_format() { return format_instance<Ply>(); }

}  // namespace scenelib
