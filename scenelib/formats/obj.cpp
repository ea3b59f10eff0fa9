// Wavefront OBJ (.obj) and its materials (MTL).  OBJ's frame is
// right-handed and its readers take +Y as up, as glTF's do, so the scene
// is mirrored and its up turned onto +Y; that turn is known only from the
// last viewpoint, and the scene is kept until its end
// (shared/mesh_scene.h) and written by finish().  Each object is an "o"
// with its "usemtl", its corners as "v" and "vn" lines and its triangles
// as "f v//vn" over them, indices counted from 1 over the whole file.  The
// materials go to the writer's second stream, named by "mtllib" where the
// writer knows the name (a writer to a path writes NAME.mtl beside
// NAME.obj); without one the file has the usemtl names only.  Numbers as
// the text formats write them ("%g").  No camera, lights or background.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "scenelib/formats/shared/mesh_scene.h"

namespace scenelib {

namespace {

const char* material_name(const MeshMaterial& m) {
    return m.name.empty() ? plain_material_name : m.name.c_str();
}

double held(double value, double low, double high) {
    return value < low ? low : value > high ? high : value;
}

void append(std::string& text, const char* format, std::initializer_list<FragmentArg> args) {
    format_append(text, format, args.begin(), args.size());
}

// One material: the diffuse colour as the others' readers see it (the
// diffuse weight times the colour), the highlight's weight and exponent
// (MTL's range 0 to 1000), opacity and the index of refraction; illum 2
// is a highlight, 3 adds the mirror, 6 refraction.
void material_text(std::string& text, const MeshMaterial& m) {
    append(text, "newmtl %s\n", {material_name(m)});
    append(text, "Kd %g %g %g\n",
           {m.diffuse * m.color[0], m.diffuse * m.color[1], m.diffuse * m.color[2]});
    append(text, "Ks %g %g %g\n", {m.specular, m.specular, m.specular});
    append(text, "Ns %g\n", {held(m.phong_exponent, 0.0, 1000.0)});
    append(text, "d %g\n", {held(1.0 - m.transmission, 0.0, 1.0)});
    append(text, "Ni %g\n", {m.ior});
    append(text, "illum %d\n", {m.transmission > 0.0 ? 6 : m.reflection > 0.0 ? 3 : 2});
}

class Obj final : public MeshScene {
public:
    static constexpr FormatDescription description{
        SceneFormat::obj, "obj",   {".obj", Handedness::right_converted, Encoding::text},
        natively,         nullptr, "viewpoint, light, background"};

    Obj() : MeshScene("obj", 1, true) {}

    void finish(Output& out) override {
        if (file_begun()) return;
        std::string materials_text;
        if (out.companion() != nullptr) {
            try {
                const auto& all = materials();
                for (std::size_t k = 0; k < all.size(); ++k) {
                    // A name defined again: its last definition is the one
                    // the primitives use.
                    bool later = false;
                    for (std::size_t j = k + 1; j < all.size() && !later; ++j)
                        later = all[j].name == all[k].name;
                    if (!later) material_text(materials_text, all[k]);
                }
            } catch (const std::bad_alloc&) {
                out_of_memory(out);
            }
        }
        begin_file();
        const char* library = out.companion_name();
        if (library != nullptr && library[0] != '\0') out.emit("mtllib %s\n", library);
        const FileFrame frame = file_frame();
        long long first = 1;
        for (std::size_t k = 0; k < objects().size(); ++k) {
            const MeshObject& o = objects()[k];
            out.emit("o object%d\nusemtl %s\n", static_cast<long long>(k + 1),
                     material_name(materials()[o.material]));
            for (std::uint64_t c = o.first_corner; c < o.first_corner + o.corner_count; ++c) {
                double p[3];
                frame.apply(positions()[c].v, p);
                out.emit("v %g %g %g\n", p[0] + 0.0, p[1] + 0.0, p[2] + 0.0);
            }
            for (std::uint64_t c = o.first_corner; c < o.first_corner + o.corner_count; ++c) {
                double n[3];
                frame.apply(normals()[c].v, n);
                out.emit("vn %g %g %g\n", n[0] + 0.0, n[1] + 0.0, n[2] + 0.0);
            }
            for (std::uint64_t t = 0; t < o.index_count; t += 3) {
                const long long a = first + indices()[o.first_index + t];
                const long long b = first + indices()[o.first_index + t + 1];
                const long long c = first + indices()[o.first_index + t + 2];
                out.emit("f %d//%d %d//%d %d//%d\n", a, a, b, b, c, c);
            }
            first += static_cast<long long>(o.corner_count);
        }
        if (out.companion() != nullptr)
            out.write_companion(materials_text.data(), materials_text.size());
    }
};

}  // namespace

const Format& obj_format() { return format_instance<Obj>(); }

}  // namespace scenelib
