// pbrt-v4: the camera and film are options that WorldBegin closes, so the
// viewpoint is written first; each primitive is an attribute block naming
// its material; what pbrt has no shape for (cones, tori, superquadrics,
// patches, polygons, boxes) is a triangle mesh.  Parameters are written as
// pbrt checks them: "type name" and the values in brackets, whole numbers
// for integers, reflectances within [0, 1].
#include <cmath>
#include <cstring>
#include <string>

#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

constexpr double sqrt2 = 1.4142135623730951;

// pbrt refuses a reflectance outside [0, 1]; NaN becomes 0.
double reflectance(double value) { return std::fmin(std::fmax(value, 0.0), 1.0); }

// pbrt's fov spans the shorter side of the picture, the library's angle
// its height: the two differ only for a portrait picture (aspect below 1),
// where the width spans aspect * tan(angle / 2).
double field_of_view(const Camera& c) {
    if (!(c.aspect > 0.0 && c.aspect < 1.0)) return c.angle;
    const double half_height = std::tan((c.angle * vecmath::pi) / 360.0);
    return (std::atan(c.aspect * half_height) * 360.0) / vecmath::pi;
}

// The other formats' lights do not fall off; pbrt's point light gives a
// diffuse surface of reflectance R facing it at distance d the radiance
// R I scale / (pi d^2).  Scaled by pi d^2 for the distance d from the light
// to the point the camera looks at, it lights that point as brightly as a
// light of intensity I without falloff would; nearer things get brighter,
// farther ones darker.  A light at that very point is taken at distance 1.
double light_scale(const Light& l, const Vec4& look_at) {
    const double dx = l.x - look_at.x, dy = l.y - look_at.y, dz = l.z - look_at.z;
    const double squared = (dx * dx + dy * dy) + dz * dz;
    return vecmath::pi * (squared != 0.0 ? squared : 1.0);
}

// The coat's roughness for a highlight that falls to half its peak where
// the half-way vector is highlight_angle off the normal, as the library's
// Phong exponent does where reflected and viewing direction are twice that
// apart.  pbrt's microfacet distribution (Trowbridge-Reitz, alpha^2 =
// roughness) is [alpha^2 / (alpha^2 cos^2 a + sin^2 a)]^2 of its peak at
// angle a, a half at alpha^2 = sin^2 a / (sqrt2 - cos^2 a).  From 45
// degrees on the highlight is as wide as the library's gets.
double coat_roughness(double highlight_angle) {
    const double a = (std::fmin(highlight_angle, 45.0) * vecmath::pi) / 180.0;
    if (!(a > 0.0)) return 0.0;
    const double s = std::sin(a), c = std::cos(a);
    return (s * s) / (sqrt2 - c * c);
}

// MakeNamedMaterial up to its type; the caller adds the parameters and the
// newline.  The layers of a surface are the generated name and a word.
void begin_material(Output& out, const char* name, const char* layer, const char* type) {
    out.emit("MakeNamedMaterial \"%s%s\" \"string type\" [ \"%s\" ]", name, layer, type);
}

// A mix that takes the second layer with the given weight.
void mix(Output& out, const char* name, const char* layer, const char* first, const char* second,
         double amount) {
    begin_material(out, name, layer, "mix");
    out.emit(" \"string materials\" [ \"%s%s\" \"%s%s\" ]", name, first, name, second);
    out.emit(" \"float amount\" [ %g ]\n", amount);
}

// A string's characters as pbrt reads them back: its escapes for the quote,
// the backslash and the control characters it knows.
void emit_string_body(Output& out, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        switch (*c) {
        case '"':
            out.emit("\\\"");
            break;
        case '\\':
            out.emit("\\\\");
            break;
        case '\n':
            out.emit("\\n");
            break;
        case '\t':
            out.emit("\\t");
            break;
        case '\r':
            out.emit("\\r");
            break;
        case '\b':
            out.emit("\\b");
            break;
        case '\f':
            out.emit("\\f");
            break;
        default:
            out.append(c, 1);
        }
    }
}

void begin_primitive(Output& out) {
    out.emit("AttributeBegin\n");
    if (out.surface_name() != nullptr) {
        out.emit("  NamedMaterial \"");
        emit_string_body(out, out.surface_name());
        out.emit("\"\n");
    }
}

void end_primitive(Output& out) { out.emit("AttributeEnd\n"); }

// The corners of a triangle mesh: three numbers each, two blanks between
// corners.
template <class Points>
void point_list(Output& out, const char* parameter, const Points& points) {
    out.emit(" \"%s\" [", parameter);
    const char* gap = " ";
    for (const Vec4& p : points) {
        out.emit(gap);
        out.emit_xyz("%g %g %g", p);
        gap = "  ";
    }
    out.emit(" ]");
}

// The corners of a patch or a polygon as a fan about the first corner.
void fan_indices(Output& out, int corners) {
    out.emit(" \"integer indices\" [");
    for (int k = 2; k < corners; ++k) out.emit(k == 2 ? " 0 %d %d" : "  0 %d %d", k - 1, k);
    out.emit(" ]");
}

// A mesh's positions or normals: three numbers each, two blanks between
// corners.
void array_list(Output& out, const char* parameter,
                const std::vector<std::array<double, 3>>& values) {
    out.emit(" \"%s\" [", parameter);
    const char* gap = " ";
    for (const auto& v : values) {
        out.emit(gap);
        out.emit("%g %g %g", v[0], v[1], v[2]);
        gap = "  ";
    }
    out.emit(" ]");
}

// The first count records of an array, for point_list.
struct Span {
    const Vec4* first;
    int count;
    const Vec4* begin() const { return first; }
    const Vec4* end() const { return first + count; }
};

class Pbrt final : public SceneStatements {
public:
    static constexpr FormatDescription description{SceneFormat::pbrt,
                                                   "pbrt",
                                                   {".pbrt", Handedness::left, Encoding::text},
                                                   native::polygon | native::patch | native::box |
                                                       native::cylinder | native::sphere |
                                                       native::mesh | native::named_surfaces,
                                                   nullptr};

    // Any name: quotes, backslashes and the control characters pbrt has an
    // escape for are escaped; the others it cannot read back, nor a NUL,
    // which would end the name written early (strchr finds the list's own).
    static std::string surface_name_fault(const std::string& name) {
        for (const char c : name) {
            const auto code = static_cast<unsigned char>(c);
            if ((code < 0x20 && (c == '\0' || std::strchr("\n\t\r\b\f", c) == nullptr)) ||
                code == 0x7f)
                return "the name has a control character that pbrt cannot read";
        }
        return "";
    }
    // up need not be perpendicular to the line of sight: LookAt makes it
    // so.  The near plane is pbrt's own, so hither is not written.
    void viewpoint(Output& out, Camera& c) override {
        out.emit("LookAt %g %g %g  %g %g %g  %g %g %g\n", c.from.x, c.from.y, c.from.z, c.at.x,
                 c.at.y, c.at.z, c.up.x, c.up.y, c.up.z);
        out.emit("Camera \"perspective\" \"float fov\" [ %g ]", field_of_view(c));
        // pbrt takes the picture's proportions from the resolution unless
        // told otherwise.
        const bool resolution_aspect =
            c.y_res != 0 && c.aspect == static_cast<double>(c.x_res) / c.y_res;
        if (!resolution_aspect) out.emit(" \"float frameaspectratio\" [ %g ]", c.aspect);
        out.emit("\n");
        out.emit("Film \"rgb\" \"integer xresolution\" [ %d ] \"integer yresolution\" [ %d ]\n",
                 c.x_res, c.y_res);
        out.emit("WorldBegin\n");
    }
    void light(Output& out, const Light& l) override {
        const double i = light_intensity(l);
        out.emit("LightSource \"point\" \"point3 from\" [ %g %g %g ]", l.x, l.y, l.z);
        out.emit(" \"rgb I\" [ %g %g %g ] \"float scale\" [ %g ]\n", i, i, i,
                 light_scale(l, out.look_at()));
    }
    // pbrt's only background is a light at infinity, which also lights the
    // scene evenly from every side, as the other formats' ambient term does.
    void background(Output& out, const Vec4& c) override {
        out.emit_xyz("LightSource \"infinite\" \"rgb L\" [ %g %g %g ]\n", c);
    }
    // A diffuse layer of reflectance diffuse * colour, mixed with the same
    // under a clear coat by the specular weight, then with a mirror by the
    // reflection and with glass of the given ior by the transmission; each
    // step that the surface has is a named layer, the last one takes the
    // generated name.  pbrt has no ambient term (see background).
    void surface(Output& out, const Surface& s) override {
        const bool shiny = s.specular != 0.0, mirror = s.reflection != 0.0,
                   clear = s.transmission != 0.0;
        const Vec4 albedo{reflectance(s.diffuse * s.color.x), reflectance(s.diffuse * s.color.y),
                          reflectance(s.diffuse * s.color.z), 0.0};
        const char* below = mirror || clear ? (shiny ? " highlight" : " matte") : "";
        if (shiny) {
            begin_material(out, s.name, " matte", "diffuse");
            out.emit_xyz(" \"rgb reflectance\" [ %g %g %g ]\n", albedo);
            begin_material(out, s.name, " coated", "coateddiffuse");
            out.emit_xyz(" \"rgb reflectance\" [ %g %g %g ]", albedo);
            out.emit(" \"float roughness\" [ %g ]\n", coat_roughness(s.highlight_angle));
            mix(out, s.name, below, " matte", " coated", s.specular);
        } else {
            begin_material(out, s.name, below, "diffuse");
            out.emit_xyz(" \"rgb reflectance\" [ %g %g %g ]\n", albedo);
        }
        if (mirror) {
            begin_material(out, s.name, " mirror", "conductor");
            out.emit(" \"rgb reflectance\" [ 1 1 1 ]\n");
            const char* result = clear ? " reflection" : "";
            mix(out, s.name, result, below, " mirror", s.reflection);
            below = result;
        }
        if (clear) {
            begin_material(out, s.name, " glass", "dielectric");
            out.emit(" \"float eta\" [ %g ]\n", s.ior);
            mix(out, s.name, "", below, " glass", s.transmission);
        }
    }
    // Flat: pbrt shades a mesh without normals by its faces.
    void polygon(Output& out, const Corners& corners) override {
        begin_primitive(out);
        out.emit("  Shape \"trianglemesh\"");
        point_list(out, "point3 P", corners);
        fan_indices(out, corners.size());
        out.emit("\n");
        end_primitive(out);
    }
    // Any number of corners from three on, as a fan of smooth triangles.
    void patch(Output& out, int n, const Vec4* vertices, const Vec4* normals) override {
        if (n < 3) return;
        begin_primitive(out);
        out.emit("  Shape \"trianglemesh\"");
        point_list(out, "point3 P", Span{vertices, n});
        fan_indices(out, n);
        point_list(out, "normal N", Span{normals, n});
        out.emit("\n");
        end_primitive(out);
    }
    // One trianglemesh for the whole mesh, its corners shared.
    void mesh(Output& out, const Mesh& m) override {
        begin_primitive(out);
        out.emit("  Shape \"trianglemesh\"");
        array_list(out, "point3 P", m.positions);
        out.emit(" \"integer indices\" [");
        const char* gap = " ";
        for (const auto& t : m.triangles) {
            out.emit(gap);
            out.emit("%d %d %d", static_cast<long long>(t[0]), static_cast<long long>(t[1]),
                     static_cast<long long>(t[2]));
            gap = "  ";
        }
        out.emit(" ]");
        array_list(out, "normal N", m.normals);
        out.emit("\n");
        end_primitive(out);
    }
    // Only a cylinder reaches here (equal radii); pbrt's is an open tube
    // along z, turned onto the axis and moved to the base.
    void cone(Output& out, Vec4& base, Vec4& apex) override {
        Vec4 axis = vec_difference(apex, base);
        const double length = vec_normalize(&axis);
        begin_primitive(out);
        out.emit_xyz("  Translate %g %g %g\n", base);
        // About z x axis (0 - y rather than -y, which would print -0) by
        // the angle between them; pbrt cannot normalise a rotation axis
        // that is (nearly) zero, so along z there is no turn or half a turn.
        if (std::hypot(axis.x, axis.y) >= 1e-6)
            out.emit("  Rotate %g %g %g 0\n", (std::acos(axis.z) * 180.0) / vecmath::pi,
                     0.0 - axis.y, axis.x);
        else if (axis.z < 0.0)
            out.emit("  Rotate 180 1 0 0\n");
        out.emit("  Shape \"cylinder\" \"float radius\" [ %g ] \"float zmin\" [ 0 ]", apex.w);
        out.emit(" \"float zmax\" [ %g ]\n", length);
        end_primitive(out);
    }
    // The eight corners, corner i taking x, y, z from corner2 where its
    // bits 0, 1, 2 are set; two triangles a face, counterclockwise seen
    // from outside when corner1 is the least corner.
    void box(Output& out, const Vec4& p, const Vec4& q) override {
        Vec4 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = Vec4{(i & 1) ? q.x : p.x, (i & 2) ? q.y : p.y, (i & 4) ? q.z : p.z, 1.0};
        begin_primitive(out);
        out.emit("  Shape \"trianglemesh\"");
        point_list(out, "point3 P", corners);
        out.emit(
            " \"integer indices\" [ 0 4 6  0 6 2  1 3 7  1 7 5  0 1 5  0 5 4"
            "  2 6 7  2 7 3  0 2 3  0 3 1  4 5 7  4 7 6 ]\n");
        end_primitive(out);
    }
    void sphere(Output& out, const Vec4& s) override {
        begin_primitive(out);
        out.emit_xyz("  Translate %g %g %g\n", s);
        out.emit("  Shape \"sphere\" \"float radius\" [ %g ]\n", s.w);
        end_primitive(out);
    }
};

}  // namespace

const Format& pbrt_format() { return format_instance<Pbrt>(); }

}  // namespace scenelib
