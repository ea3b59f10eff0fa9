// Polyray: every statement of the library natively, vectors in angle
// brackets with commas, the surface named after each primitive.
#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

// The pieces that Output's helpers take: the form of a vector, the separator between items and the
// reference to a surface. The blank before %s keeps the name apart from the number or bracket it
// follows.
const Syntax polyray = {"<%g, %g, %g>", ",", " %s"};

// Each primitive opens an object block, writes its shape and leaves the rest to end_object(),
// which names the surface and closes the block. The name refers to a texture that surface() has
// defined, so that definition has to come earlier in the file. The class itself holds no state.
class Polyray final : public SceneStatements {
public:
    // The last string is the message for a patch whose corner count is not 3; patch() itself does
    // not look at the count.
    static constexpr FormatDescription description{SceneFormat::polyray,
                                                   "polyray",
                                                   {".pi", Handedness::left, Encoding::text},
                                                   native::polygon | native::patch | native::box |
                                                       native::cone | native::sphere |
                                                       native::torus | native::named_surfaces,
                                                   "Patches must have 3 vertices, input was %d\n"};

    // The name is written bare, without quotes, both after "define" and after each primitive, so
    // it has to be an identifier; nothing here could escape other characters.
    static std::string surface_name_fault(const std::string& name) {
        return identifier_fault(name);
    }
    void viewpoint(Output& out, Camera& c) override {
        out.emit("viewpoint {\n");
        out.emit_xyz("   from <%g, %g, %g>\n", c.from);
        out.emit_xyz("   at <%g, %g, %g>\n", c.at);
        out.emit_xyz("   up <%g, %g, %g>\n", c.up);
        out.emit("   angle %g\n", c.angle);
        out.emit("   aspect %g\n", c.aspect);
        out.emit("   hither %g\n", c.hither);
        out.emit("   resolution %d, %d\n", c.x_res, c.y_res);
        out.emit("   }\n");
    }
    // The one intensity serves as red, green and blue, and this colour comes before the position.
    void light(Output& out, const Light& l) override {
        const double i = light_intensity(l);
        out.emit("light <%g, %g, %g>, <%g, %g, %g>\n", i, i, i, l.x, l.y, l.z);
    }
    void background(Output& out, const Vec4& c) override {
        out.emit_xyz("background <%g, %g, %g>\n", c);
    }
    // Polyray takes the highlight angle itself, not an exponent.
    void surface(Output& out, const Surface& s) override {
        // Colour and weight are written side by side, not multiplied: colour (1, 0.5, 0) with
        // diffuse 0.8 gives "<1, 0.5, 0>, 0.8". The ambient line repeats the same colour with its
        // own weight.
        const double r = s.color.x, g = s.color.y, b = s.color.z;
        out.emit("define %s\n", s.name);
        out.emit("texture {\n");
        out.emit("   surface {\n");
        out.emit("      ambient <%g, %g, %g>, %g\n", r, g, b, s.ambient);
        out.emit("      diffuse <%g, %g, %g>, %g\n", r, g, b, s.diffuse);
        // A weight of exactly 0 leaves out its lines; the highlight angle matters only with a
        // specular weight, as the ior below does only with transmission.
        if (s.specular != 0.0) {
            out.emit("      specular white, %g\n", s.specular);
            out.emit("      microfacet Phong %g\n", s.highlight_angle);
        }
        if (s.reflection != 0.0) out.emit("      reflection white, %g\n", s.reflection);
        if (s.transmission != 0.0)
            out.emit("      transmission white, %g, %g\n", s.transmission, s.ior);
        out.emit("      }\n");
        out.emit("   }\n");
    }
    void polygon(Output& out, const Corners& corners) override {
        out.emit("object { polygon %d,", corners.size());
        int i = 0;
        for (const Vec4& c : corners) {
            out.emit(" ");
            out.vector(polyray, c);
            // i counts the corners already written, so the last one gets no separator: with three
            // corners it reaches 1, 2 and 3, and only the first two are followed by a comma.
            if (++i < corners.size()) out.separator(polyray);
        }
        end_object(out);
    }
    // Reads exactly three vertices and three normals whatever the count, which is why the
    // parameter has no name; both arrays must hold at least three. Each vertex is followed by its
    // own normal.
    void patch(Output& out, int, const Vec4* vertices, const Vec4* normals) override {
        out.emit("object { patch ");
        for (int k = 0; k < 3; ++k) {
            out.emit_xyz_xyz("<%g, %g, %g>, <%g, %g, %g>", vertices[k], normals[k]);
            if (k < 2) out.separator(polyray);
        }
        end_object(out);
    }
    void cone(Output& out, Vec4& base, Vec4& apex) override {
        out.emit("object {");
        // The comparison is exact. Radii 0.5 and 0.5 give a cylinder, whose single radius stands
        // last; 0.5 and 0.25 give a cone, with each radius after its own end point. Radii that
        // differ only by rounding are written as a cone.
        if (base.w == apex.w) {
            out.emit(" cylinder <%g, %g, %g>, <%g, %g, %g>, %g", base.x, base.y, base.z, apex.x,
                     apex.y, apex.z, apex.w);
        } else {
            out.emit(" cone <%g, %g, %g>, %g, <%g, %g, %g>, %g", base.x, base.y, base.z, base.w,
                     apex.x, apex.y, apex.z, apex.w);
        }
        end_object(out);
    }
    void box(Output& out, const Vec4& p, const Vec4& q) override {
        out.emit_xyz_xyz("object { box <%g, %g, %g>, <%g, %g, %g>", p, q);
        end_object(out);
    }
    void sphere(Output& out, const Vec4& s) override {
        out.emit("object { sphere <%g, %g, %g>, %g", s.x, s.y, s.z, s.w);
        end_object(out);
    }
    // Both radii come before the center and the normal, the major one first.
    void torus(Output& out, const Vec4& center, const Vec4& normal, double major_radius,
               double minor_radius) override {
        out.emit("object { torus %g, %g", major_radius, minor_radius);
        out.emit_xyz_xyz(", <%g, %g, %g>, <%g, %g, %g>", center, normal);
        end_object(out);
    }

private:
    // Every primitive ends here, so the surface name always stands last inside the braces.
    static void end_object(Output& out) {
        out.surface_reference(polyray);
        out.emit(" }\n");
    }
};

}  // namespace

const Format& polyray_format() { return format_instance<Polyray>(); }

}  // namespace scenelib
