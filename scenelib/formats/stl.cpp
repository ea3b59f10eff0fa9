// Binary STL (.stl): an 80-byte header, the triangle count, and per
// triangle its unit face normal, its three corners and an attribute word
// of 0, little-endian.  The count comes first, so the scene is kept until
// its end (shared/mesh_scene.h) and written by finish().  STL has no
// camera, lights, background, colour or units: slicers take millimetres
// and +Z as the build direction, so the scene's up is turned onto +Z.
#include <cmath>

#include "scenelib/formats/shared/mesh_scene.h"

namespace scenelib {

namespace {

constexpr std::size_t record_bytes = 50;

// Readers take a file whose header begins with "solid" for ASCII STL; this
// one begins otherwise.
constexpr char header_text[] = "binary STL written by scenelib, +Z up";
static_assert(sizeof header_text <= 80, "the header is 80 bytes");

class Stl final : public MeshScene {
public:
    static constexpr FormatDescription description{
        SceneFormat::stl, "stl",   {".stl", Handedness::right_converted, Encoding::binary},
        natively,         nullptr, "viewpoint, light, background, surface"};

    Stl() : MeshScene("stl", 2, false) {}

    // STL carries no names.
    static std::string surface_name_fault(const std::string&) { return ""; }

    void finish(Output& out) override {
        if (file_begun()) return;
        begin_file();
        char header[84] = {};
        for (std::size_t k = 0; k + 1 < sizeof header_text; ++k) header[k] = header_text[k];
        put_u32(header + 80, triangle_count());
        out.reserve(sizeof header + record_bytes * triangle_count());
        out.append(header, sizeof header);
        const FileFrame frame = file_frame();
        RecordBatch batch(out);
        for (const MeshObject& o : objects()) {
            for (std::uint64_t t = 0; t < o.index_count; t += 3) {
                double p[3][3];
                for (int k = 0; k < 3; ++k)
                    frame.apply(positions()[o.first_corner + indices()[o.first_index + t + k]].v,
                                p[k]);
                float corner[3][3];
                for (int k = 0; k < 3; ++k)
                    for (int i = 0; i < 3; ++i) corner[k][i] = static_cast<float>(p[k][i]);
                // The face's normal from the corners as written, so that it
                // agrees with their order by the right-hand rule.
                const double u[3] = {double{corner[1][0]} - corner[0][0],
                                     double{corner[1][1]} - corner[0][1],
                                     double{corner[1][2]} - corner[0][2]};
                const double w[3] = {double{corner[2][0]} - corner[0][0],
                                     double{corner[2][1]} - corner[0][1],
                                     double{corner[2][2]} - corner[0][2]};
                double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                               u[0] * w[1] - u[1] * w[0]};
                // Differences of floats, squared, neither overflow nor
                // underflow a double.
                const double length = std::sqrt((n[0] * n[0] + n[1] * n[1]) + n[2] * n[2]);
                if (length > 0.0)
                    for (double& x : n) x /= length;
                char* r = batch.next(record_bytes);
                for (int i = 0; i < 3; ++i) put_f32(r + 4 * i, static_cast<float>(n[i] + 0.0));
                for (int k = 0; k < 3; ++k)
                    for (int i = 0; i < 3; ++i) put_f32(r + 12 + 12 * k + 4 * i, corner[k][i]);
                put_u16(r + 48, 0);
            }
        }
        batch.flush();
    }

protected:
    void check_room(Output& out, const Totals& after) const override {
        if (after.triangles > limit())
            out.fail(
                "stl: the scene would have more than %d triangles, the most an STL file counts\n",
                static_cast<long long>(limit()));
    }
};

}  // namespace

const Format& stl_format() { return format_instance<Stl>(); }

}  // namespace scenelib
