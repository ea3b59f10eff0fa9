// X3D 3.3 in the Classic VRML encoding (.x3dv), as X_ITE, Blender and
// MeshLab read it.  The viewpoint opens the file with its header.  Every
// object is a Shape of its own whose Appearance names the current surface
// with USE; the surfaces are Materials defined by DEF in a Shape without
// geometry, which draws nothing.  Sphere, Box, Cylinder and Cone are
// native, each in a Transform that moves and turns it into place; a cone
// whose ends are both wider than a point is the library's mesh.  Every
// length is used in the caller's units, and the scene keeps its own up:
// the viewpoint's orientation carries X3D's default view onto the caller's
// camera.
//
// X3D is right-handed and the library's coordinates are left-handed, as
// POV-Ray's: every point and direction is written mirrored, z -> -z (the
// mirror of vecmath::mat_right_handed), so that X3D's readers show the
// picture POV-Ray shows.  The mirror is in the data, not in a Transform
// around the scene: whether a browser takes ccw as reversed under a
// negative scale varies, and the viewpoint would have to stay outside it.
// A mirror turns a triangle's front to the other side, so every face is
// written with its corners in the reverse order (the first kept first):
// the front a reader sees is the side from which the caller's corners run
// counterclockwise, and the library's meshes face outward.
#include <cmath>

#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

Vec4 direction(double x, double y, double z) { return Vec4{x, y, z, 0.0}; }

// X3D's colours and material coefficients lie in [0, 1].
double unit_interval(double value) { return value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value; }

// A rotation as its unit axis and its angle.  + 0.0 writes an axis
// component of -0 as 0.
void emit_axis_angle(Output& out, const char* format, const Vec4& axis, double angle) {
    out.emit(format, axis.x + 0.0, axis.y + 0.0, axis.z + 0.0, angle);
}

// The unit quaternion of the rotation matrix R, as axis and angle (exact
// near no turn and near a half turn, where the axis from the matrix's skew
// part alone is lost).  The angle lies in [0, pi]; no turn is written as
// 0 0 1 0.
void emit_rotation(Output& out, const char* format, const double (&R)[3][3]) {
    double q[4];
    vecmath::rotation_quaternion(R, q);
    double w = q[0], x = q[1], y = q[2], z = q[3];
    if (w < 0.0) {
        w = -w;
        x = -x;
        y = -y;
        z = -z;
    }
    Vec4 axis = direction(x, y, z);
    const double sine = vec_normalize(&axis);
    if (!(sine > 0.0)) {
        out.emit(format, 0.0, 0.0, 1.0, 0.0);
        return;
    }
    emit_axis_angle(out, format, axis, std::atan2(sine, w) * 2.0);
}

// The view looks down -z with +y up; the orientation turns that onto the
// caller's camera (vecmath::camera_frame).  An eye on the point it looks at
// keeps the default view.
void emit_orientation(Output& out, const Camera& c) {
    double R[3][3];
    if (!vecmath::camera_frame(c.from, c.at, c.up, R)) {
        out.emit("  orientation 0 0 1 0\n");
        return;
    }
    emit_rotation(out, "  orientation %g %g %g %g\n", R);
}

// fieldOfView spans the shorter side of the window: the height, whose
// angle the caller gives, unless the picture is taller than wide.
double field_of_view(const Camera& c) {
    const double vertical = (c.angle * vecmath::pi) / 180.0;
    if (!(c.aspect > 0.0 && c.aspect < 1.0)) return vertical;
    return std::atan(c.aspect * std::tan(vertical / 2.0)) * 2.0;
}

// The current surface, or a plain Material where none is set: a Shape
// without one would be drawn unlit.
void emit_appearance(Output& out) {
    if (out.surface_name() != nullptr)
        out.emit(" appearance Appearance { material USE %s }", out.surface_name());
    else
        out.emit(" appearance Appearance { material Material { } }");
}

// A Transform around one Shape: its translation, then the rotation (if any)
// that turns +y onto axis, so that a Y-axis primitive lies along it.
void begin_placed_shape(Output& out, const Vec4& centre, const Vec4* axis) {
    out.emit_xyz("Transform { translation %g %g %g", centre);
    if (axis != nullptr) {
        // y x axis; along y there is no axis to turn about, and only -y
        // needs a (half) turn.
        Vec4 about = direction(axis->z, 0.0, -(axis->x));
        const double sideways = vec_normalize(&about);
        if (sideways > 0.0)
            emit_axis_angle(out, " rotation %g %g %g %g", about, std::atan2(sideways, axis->y));
        else if (axis->y < 0.0)
            out.emit(" rotation 1 0 0 %g", vecmath::pi);
    }
    out.emit(" children [ Shape {");
    emit_appearance(out);
}

void end_placed_shape(Output& out) { out.emit(" } ] }\n"); }

Vec4 midpoint(const Vec4& a, const Vec4& b) {
    return Vec4{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0, 1.0};
}

// A mesh's positions or normals, mirrored.
void emit_array(Output& out, const std::vector<std::array<double, 3>>& values) {
    const char* gap = " ";
    for (const auto& v : values) {
        out.emit(gap);
        out.emit("%g %g %g", v[0], v[1], -v[2] + 0.0);
        gap = ", ";
    }
}

// Corners or normals, mirrored.
void emit_points(Output& out, int count, const Vec4* points) {
    for (int k = 0; k < count; ++k)
        out.emit_xyz(k == 0 ? " %g %g %g" : ", %g %g %g", vec_mirrored(points[k]));
}

class X3d final : public SceneStatements {
public:
    static constexpr FormatDescription description{
        SceneFormat::x3d,
        "x3d",
        {".x3dv", Handedness::right_converted, Encoding::text},
        native::polygon | native::patch | native::box | native::cylinder | native::pointed_cone |
            native::sphere | native::mesh | native::named_surfaces,
        nullptr};

    static std::string surface_name_fault(const std::string& name) {
        return identifier_fault(name);
    }
    // The file's header comes with the viewpoint, the scene's first call.
    // X3D 3.3's Viewpoint has no near plane and no picture size (the
    // window has one), so hither and the resolution are not written.
    void viewpoint(Output& out, Camera& c) override {
        out.emit("#X3D V3.3 utf8\n");
        // Interchange has no PointLight; Immersive has every node written here.
        out.emit("PROFILE Immersive\n");
        // Only the scene's own lights, not one riding on the viewer.
        out.emit("NavigationInfo { headlight FALSE }\n");
        out.emit("Viewpoint {\n");
        Camera in_frame = c;
        in_frame.from = vec_mirrored(c.from);
        in_frame.at = vec_mirrored(c.at);
        in_frame.up = vec_mirrored(c.up);
        out.emit_xyz("  position %g %g %g\n", in_frame.from);
        emit_orientation(out, in_frame);
        out.emit("  fieldOfView %g\n", field_of_view(c));
        out.emit("}\n");
    }
    // Without falloff, as in the other formats.  Intensity is at most 1 in
    // X3D 3.3; the radius is far beyond any scene so that nothing is left
    // unlit by distance.
    void light(Output& out, const Light& l) override {
        out.emit("PointLight { location %g %g %g intensity %g attenuation 1 0 0 radius 1e+06 }\n",
                 l.x, l.y, -l.z + 0.0, unit_interval(light_intensity(l)));
    }
    void background(Output& out, const Vec4& c) override {
        out.emit_xyz("Background { skyColor [ %g %g %g ] }\n", c);
    }
    // The ambient term of the other formats is a glow of the surface's own
    // colour that needs no light: X3D's emissiveColor.  The highlight is
    // white; X3D's Phong exponent is 128 times shininess.  X3D 3.3 has no
    // mirror reflection and no refraction.
    void surface(Output& out, const Surface& s) override {
        const Vec4& c = s.color;
        out.emit("Shape { appearance Appearance { material DEF %s Material {", s.name);
        out.emit(" diffuseColor %g %g %g", unit_interval(s.diffuse * c.x),
                 unit_interval(s.diffuse * c.y), unit_interval(s.diffuse * c.z));
        out.emit(" emissiveColor %g %g %g", unit_interval(s.ambient * c.x),
                 unit_interval(s.ambient * c.y), unit_interval(s.ambient * c.z));
        const double specular = unit_interval(s.specular);
        out.emit(" specularColor %g %g %g", specular, specular, specular);
        out.emit(" shininess %g", unit_interval(s.phong_exponent / 128.0));
        out.emit(" transparency %g } } }\n", unit_interval(s.transmission));
    }
    // Drawn from both sides, as the other formats' polygons are; the corners
    // need not form a convex polygon.  The outline runs backwards from its
    // first corner, as every face here does.
    void polygon(Output& out, const Corners& corners) override {
        out.emit("Shape {");
        emit_appearance(out);
        out.emit(" geometry IndexedFaceSet { coord Coordinate { point [");
        bool first = true;
        for (const Vec4& c : corners) {
            out.emit_xyz(first ? " %g %g %g" : ", %g %g %g", vec_mirrored(c));
            first = false;
        }
        out.emit(" ] } coordIndex [ 0");
        for (int k = corners.size() - 1; k > 0; --k) out.emit(" %d", k);
        out.emit(" -1 ] convex FALSE solid FALSE } }\n");
    }
    // A fan of triangles about the first corner with a normal at every
    // corner, each triangle in the caller's order (reversed, as every face
    // here); which side the normals point to is the caller's business.
    void patch(Output& out, int n, const Vec4* vertices, const Vec4* normals) override {
        if (n < 3) return;
        out.emit("Shape {");
        emit_appearance(out);
        out.emit(" geometry IndexedTriangleSet { index [");
        for (int k = 1; k + 1 < n; ++k) out.emit(" %d %d %d", 0, k + 1, k);
        out.emit(" ] coord Coordinate { point [");
        emit_points(out, n, vertices);
        out.emit(" ] } normal Normal { vector [");
        emit_points(out, n, normals);
        out.emit(" ] } solid FALSE } }\n");
    }
    // A cylinder, or a cone with one end a point; the ends are open, so the
    // inside is drawn too.  Cone puts its point at +y.
    // One IndexedTriangleSet, its corners shared, each triangle in the
    // caller's order (reversed, as every face here).
    void mesh(Output& out, const Mesh& m) override {
        out.emit("Shape {");
        emit_appearance(out);
        out.emit(" geometry IndexedTriangleSet { index [");
        for (const auto& t : m.triangles)
            out.emit(" %d %d %d", static_cast<long long>(t[0]), static_cast<long long>(t[2]),
                     static_cast<long long>(t[1]));
        out.emit(" ] coord Coordinate { point [");
        emit_array(out, m.positions);
        out.emit(" ] } normal Normal { vector [");
        emit_array(out, m.normals);
        out.emit(" ] } solid FALSE } }\n");
    }
    void cone(Output& out, Vec4& base, Vec4& apex) override {
        const bool pointed_base = base.w == 0.0 && apex.w != 0.0;
        const Vec4& wide = pointed_base ? apex : base;
        const Vec4& tip = pointed_base ? base : apex;
        const Vec4 axis = vec_mirrored(vec_difference(tip, wide));
        const double height = std::sqrt((axis.x * axis.x + axis.y * axis.y) + axis.z * axis.z);
        begin_placed_shape(out, vec_mirrored(midpoint(base, apex)), &axis);
        if (base.w == apex.w)
            out.emit(
                " geometry Cylinder { radius %g height %g top FALSE bottom FALSE solid FALSE }",
                base.w, height);
        else
            out.emit(" geometry Cone { bottomRadius %g height %g bottom FALSE solid FALSE }",
                     wide.w, height);
        end_placed_shape(out);
    }
    void box(Output& out, const Vec4& p, const Vec4& q) override {
        begin_placed_shape(out, vec_mirrored(midpoint(p, q)), nullptr);
        out.emit(" geometry Box { size %g %g %g }", std::fabs(q.x - p.x), std::fabs(q.y - p.y),
                 std::fabs(q.z - p.z));
        end_placed_shape(out);
    }
    void sphere(Output& out, const Vec4& s) override {
        begin_placed_shape(out, vec_mirrored(s), nullptr);
        out.emit(" geometry Sphere { radius %g }", s.w);
        end_placed_shape(out);
    }
};

}  // namespace

const Format& x3d_format() { return format_instance<X3d>(); }

}  // namespace scenelib
