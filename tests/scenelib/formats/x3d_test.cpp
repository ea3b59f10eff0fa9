// Every writer in X3D (Classic VRML encoding): the whole text of each
// statement, the viewpoint's orientation checked by turning X3D's default
// view with the printed rotation, and the triangles read back as a reader
// sees them.  Every point and direction is written mirrored in z, and every
// face with its corners in the reverse order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/facing.h"
#include "support/format_cases.h"
#include "support/mesh_text.h"
#include "support/scene_capture.h"

using scenelib::Light;
using scenelib::SceneFormat;
using scenelib::Vec4;
using scenetest::count_of;
using scenetest::dot;
using scenetest::scene_text;
using namespace scenetest::statements;
using scenetest::unit;
using vecmath::vec_cross;
using vecmath::vec_difference;

namespace {

std::string x3d_text(const std::function<void()>& write, const char* name = nullptr) {
    return scene_text(SceneFormat::x3d, write, name);
}

// A shape's text with the current surface, which it uses where it would
// otherwise have a Material of its own.
scenetest::FormatCase shape(const scenetest::Statement& statement, const std::string& text) {
    std::string named = text;
    const std::string own = " appearance Appearance { material Material { } }";
    const std::string used =
        " appearance Appearance { material USE " + std::string(statement.surface_name) + " }";
    for (std::size_t at = named.find(own); at != std::string::npos;
         at = named.find(own, at + used.size()))
        named.replace(at, own.size(), used);
    return {statement, text, named};
}

// The meshes at resolution 2 by 2: z mirrored, the last two corners of
// each triangle exchanged.
const std::vector<scenetest::FormatCase> x3d_cases = {
    {viewpoint,
     "#X3D V3.3 utf8\n"
     "PROFILE Immersive\n"
     "NavigationInfo { headlight FALSE }\n"
     "Viewpoint {\n"
     "  position 1 5 -1.5\n"
     "  orientation -0.99244 0.0982709 -0.073526 1.86417\n"
     "  fieldOfView 0.785398\n"
     "}\n"},
    {light_full, "PointLight { location 1.5 -2 -3 intensity 1 attenuation 1 0 0 radius 1e+06 }\n"},
    {light_half,
     "PointLight { location 1.5 -2 -3 intensity 0.5 attenuation 1 0 0 radius 1e+06 }\n"},
    {background, "Background { skyColor [ 0.1 0.5 1 ] }\n"},
    {surface_full,
     "Shape { appearance Appearance { material DEF txt042 Material { diffuseColor 0.6 0.3 0.15 "
     "emissiveColor 0.1 0.05 0.025 specularColor 0.4 0.4 0.4 shininess 0.353731 transparency 0.5 } "
     "} }\n"},
    {surface_bare,
     "Shape { appearance Appearance { material DEF txt042 Material { diffuseColor 0.6 0.3 0.15 "
     "emissiveColor 0.1 0.05 0.025 specularColor 0 0 0 shininess 1 transparency 0 } } }\n"},
    shape(polygon,
          "Shape { appearance Appearance { material Material { } } geometry IndexedFaceSet { "
          "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 -0.5, 0 1 -0.5 ] } coordIndex [ 0 3 2 1 "
          "-1 ] convex FALSE solid FALSE } }\n"),
    shape(patch,
          "Shape { appearance Appearance { material Material { } } geometry IndexedTriangleSet { "
          "index [ 0 2 1 ] coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 -0.25 ] } normal Normal "
          "{ vector [ 0 0 -1, 0.6 0 -0.8, 0 0 0 ] } solid FALSE } }\n"),
    shape(cone,
          "Shape { appearance Appearance { material Material { } } geometry IndexedTriangleSet { "
          "index [ 0 4 5 0 5 1 1 5 6 1 6 2 2 6 7 2 7 3 3 7 4 3 4 0 ] coord Coordinate { point [ "
          "1.5 -1 0, 1 -0.6 0.3, 0.5 -1 3.67394e-17, 1 -1.4 -0.3, 2 2 -4, 1 2.8 -3.4, 0 2 -4, 1 "
          "1.2 -4.6 ] } normal Normal { vector [ 1 -0 0, 6.12323e-17 0.8 0.6, -1 9.79717e-17 "
          "7.34788e-17, -1.83697e-16 -0.8 -0.6, 1 -0 0, 6.12323e-17 0.8 0.6, -1 9.79717e-17 "
          "7.34788e-17, -1.83697e-16 -0.8 -0.6 ] } solid FALSE } }\n"),
    shape(box,
          "Transform { translation 1 1.75 -1.5 children [ Shape { appearance Appearance { "
          "material Material { } } geometry Box { size 2 2.5 5 } } ] }\n"),
    shape(sphere,
          "Transform { translation 1 -2 -0.5 children [ Shape { appearance Appearance { material "
          "Material { } } geometry Sphere { radius 3 } } ] }\n"),
    shape(torus,
          "Shape { appearance Appearance { material Material { } } geometry IndexedTriangleSet { "
          "index [ 0 1 3 0 3 2 1 0 2 1 2 3 2 3 1 2 1 0 3 2 0 3 0 1 ] coord Coordinate { point [ "
          "3 2 -3.5, -1 2 -3.5, 3 2 -2.5, -1 2 -2.5 ] } normal Normal { vector [ 0 0 -1, 0 0 -1, "
          "1.22465e-16 0 1, -1.22465e-16 1.49976e-32 1 ] } solid FALSE } }\n"),
};

TEST(X3d, EveryStatement) { scenetest::expect_format_cases(SceneFormat::x3d, x3d_cases); }

std::string viewpoint_text(Vec4 from, Vec4 at, Vec4 up, double angle = 45.0,
                           double aspect = 4.0 / 3.0) {
    return x3d_text(
        [&] { scenelib::write_viewpoint(&from, &at, &up, angle, aspect, 0.01, 320, 240); });
}

const char* const header =
    "#X3D V3.3 utf8\n"
    "PROFILE Immersive\n"
    "NavigationInfo { headlight FALSE }\n";

TEST(X3d, TheViewpointBeginsTheFile) {
    EXPECT_EQ(viewpoint_text({0, -13, 7, 1}, {0, 1.5, 1, 1}, {0, 0, 1, 0}),
              std::string(header) +
                  "Viewpoint {\n"
                  "  position 0 -13 -7\n"
                  "  orientation 0 0.83137 -0.555719 3.14159\n"
                  "  fieldOfView 0.785398\n"
                  "}\n");
}

// Each case in X3D's frame: the caller gives its mirror image.
struct ViewCase {
    const char* what;
    Vec4 from, at, up;
    double aspect;
    const char* orientation;  // the two lines after the position
};

Vec4 mirrored(const Vec4& v) { return Vec4{v.x, v.y, -v.z, v.w}; }

const ViewCase view_cases[] = {
    {"X3D's own default view",
     {0, 0, 10, 1},
     {0, 0, 0, 1},
     {0, 1, 0, 0},
     1.0,
     "  orientation 0 0 1 0\n  fieldOfView 0.785398\n"},
    {"a tilt down about x",
     {0, 2.5, 7, 1},
     {0, 0.5, 0, 1},
     {0, 1, 0, 0},
     1.0,
     "  orientation -1 0 0 0.2783\n  fieldOfView 0.785398\n"},
    {"from the far side, off every axis",
     {5, 3, -4, 1},
     {0, 0, 0, 1},
     {0, 1, 0, 0},
     1.0,
     "  orientation -0.103887 0.970817 0.21615 2.26845\n  fieldOfView 0.785398\n"},
    // The half turn, where the axis cannot come from the skew part.
    {"looking along +z",
     {0, 0, -5, 1},
     {0, 0, 0, 1},
     {0, 1, 0, 0},
     1.0,
     "  orientation 0 1 0 3.14159\n  fieldOfView 0.785398\n"},
    // Up along the line of sight: +z stands in for it when looking along y.
    {"up along the line of sight",
     {0, 5, 0, 1},
     {0, 0, 0, 1},
     {0, 7, 0, 0},
     1.0,
     "  orientation 0 0.707107 0.707107 3.14159\n  fieldOfView 0.785398\n"},
    {"no up at all",
     {0, 0, 10, 1},
     {0, 0, 0, 1},
     {0, 0, 0, 0},
     1.0,
     "  orientation 0 0 1 0\n  fieldOfView 0.785398\n"},
    {"the eye on its target",
     {1, 1, 1, 1},
     {1, 1, 1, 1},
     {0, 1, 0, 0},
     1.0,
     "  orientation 0 0 1 0\n  fieldOfView 0.785398\n"},
    // Taller than wide: the view angle X3D wants spans the width.
    {"a tall picture",
     {0, 0, 10, 1},
     {0, 0, 0, 1},
     {0, 1, 0, 0},
     0.5,
     "  orientation 0 0 1 0\n  fieldOfView 0.408439\n"},
};

TEST(X3d, ViewpointOrientationAndFieldOfView) {
    for (const ViewCase& c : view_cases) {
        SCOPED_TRACE(c.what);
        const std::string text =
            viewpoint_text(mirrored(c.from), mirrored(c.at), mirrored(c.up), 45.0, c.aspect);
        char position[80];
        std::snprintf(position, sizeof position, "  position %g %g %g\n", c.from.x, c.from.y,
                      c.from.z);
        EXPECT_EQ(text, std::string(header) + "Viewpoint {\n" + position + c.orientation + "}\n");
    }
}

// v turned by angle about the unit axis (Rodrigues).
Vec4 turned(const Vec4& v, const Vec4& axis, double angle) {
    const Vec4 across = vec_cross(axis, v);
    const double along = dot(axis, v) * (1 - std::cos(angle));
    return Vec4{v.x * std::cos(angle) + across.x * std::sin(angle) + axis.x * along,
                v.y * std::cos(angle) + across.y * std::sin(angle) + axis.y * along,
                v.z * std::cos(angle) + across.z * std::sin(angle) + axis.z * along, 0};
}

// For cameras all round the sphere, the printed rotation carries X3D's view
// direction (0, 0, -1) onto the line of sight and its up (0, 1, 0) onto the
// caller's up made perpendicular to it, both mirrored into X3D's frame, to
// the six digits written.
TEST(X3d, TheOrientationTurnsTheDefaultViewOntoTheCamera) {
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xffff) / 32768.0 - 1.0;
    };
    for (int k = 0; k < 300; ++k) {
        const Vec4 from{next() * 10, next() * 10, next() * 10, 1};
        const Vec4 at{next(), next(), next(), 1};
        const Vec4 up{next(), next(), next(), 0};
        const std::string text = viewpoint_text(from, at, up);
        Vec4 axis{0, 0, 0, 0};
        double angle = 0;
        const auto at_line = text.find("orientation ");
        ASSERT_NE(at_line, std::string::npos);
        ASSERT_EQ(std::sscanf(text.c_str() + at_line, "orientation %lf %lf %lf %lf", &axis.x,
                              &axis.y, &axis.z, &angle),
                  4);
        const Vec4 sight = unit(mirrored(vec_difference(at, from)));
        const Vec4 side = unit(vec_cross(sight, mirrored(up)));
        const Vec4 upright = vec_cross(side, sight);
        const Vec4 view = turned({0, 0, -1, 0}, axis, angle);
        const Vec4 view_up = turned({0, 1, 0, 0}, axis, angle);
        SCOPED_TRACE(text);
        EXPECT_NEAR(view.x, sight.x, 2e-5);
        EXPECT_NEAR(view.y, sight.y, 2e-5);
        EXPECT_NEAR(view.z, sight.z, 2e-5);
        EXPECT_NEAR(view_up.x, upright.x, 2e-5);
        EXPECT_NEAR(view_up.y, upright.y, 2e-5);
        EXPECT_NEAR(view_up.z, upright.z, 2e-5);
    }
}

TEST(X3d, LightsHaveNoFalloffAndAnIntensityInTheUnitInterval) {
    const struct {
        double intensity;
        const char* written;
    } cases[] = {{0.0, "1"}, {-0.0, "1"}, {0.5, "0.5"}, {2.0, "1"}, {-0.25, "0"}};
    for (const auto& c : cases) {
        const Light light{1.5, -2, 3, c.intensity};
        EXPECT_EQ(x3d_text([&] { scenelib::write_light(&light); }),
                  std::string("PointLight { location 1.5 -2 -3 intensity ") + c.written +
                      " attenuation 1 0 0 radius 1e+06 }\n")
            << c.intensity;
    }
}

TEST(X3d, BackgroundIsOneSkyColour) {
    const Vec4 color{0.1, 0.5, 1, 7};
    EXPECT_EQ(x3d_text([&] { scenelib::write_background(&color); }),
              "Background { skyColor [ 0.1 0.5 1 ] }\n");
}

// A definition with the generated name in a Shape that draws nothing; the
// ambient glow is the emissive colour, the highlight exponent 128 times
// the shininess, and every value is held to [0, 1].  X3D 3.3 has no
// mirror reflection and no index of refraction.
TEST(X3d, SurfacesAreNamedMaterials) {
    const struct {
        Vec4 color;
        double ambient, diffuse, specular, highlight_angle, transmission;
        const char* material;
    } cases[] = {
        {{0.9, 0.2, 0.15, 0},
         0.15,
         0.7,
         0.5,
         5.0,
         0.0,
         "diffuseColor 0.63 0.14 0.105 emissiveColor 0.135 0.03 0.0225 specularColor 0.5 0.5 0.5 "
         "shininess 0.353731 transparency 0"},
        // The exponent is 100000 without an angle, 1e-6 from 45 degrees on.
        {{1, 0.5, 0.25, 0},
         1.5,
         2,
         1.5,
         0.0,
         1.5,
         "diffuseColor 1 1 0.5 emissiveColor 1 0.75 0.375 specularColor 1 1 1 shininess 1 "
         "transparency 1"},
        {{0.5, 0.5, 0.5, 0},
         -1,
         0.5,
         -0.5,
         60.0,
         -0.5,
         "diffuseColor 0.25 0.25 0.25 emissiveColor 0 0 0 specularColor 0 0 0 shininess "
         "7.8125e-09 transparency 0"},
    };
    for (const auto& c : cases) {
        // The surface counter at 42.
        std::string name;
        const std::string text =
            scenetest::writer_text(SceneFormat::x3d, [&](scenetest::Writer& w) {
                const char* generated = w.surface(c.color, c.ambient, c.diffuse, 0.4, c.specular,
                                                  c.highlight_angle, c.transmission, 1.5);
                name = generated != nullptr ? generated : "(none)";
            });
        EXPECT_EQ(text,
                  std::string("Shape { appearance Appearance { material DEF txt042 Material { ") +
                      c.material + " } } }\n");
        EXPECT_EQ(name, "txt042");
    }
}

// Every later shape names the current surface inside its own Appearance;
// without one it gets a Material of its own, as a Shape without one would
// be drawn unlit.
const char* const named = " appearance Appearance { material USE txt007 }";
const char* const unnamed = " appearance Appearance { material Material { } }";

std::string with_appearance(const std::string& before, const char* appearance,
                            const std::string& after) {
    return before + appearance + after;
}

TEST(X3d, PolygonsAreFaceSetsAfterTheDuplicatePass) {
    const Vec4 corners[5] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    const std::string face =
        " geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } "
        "coordIndex [ 0 3 2 1 -1 ] convex FALSE solid FALSE } }\n";
    EXPECT_EQ(x3d_text([&] { scenelib::write_polygon(5, corners); }, "txt007"),
              with_appearance("Shape {", named, face));
    EXPECT_EQ(x3d_text([&] { scenelib::write_polygon(5, corners); }),
              with_appearance("Shape {", unnamed, face));
    EXPECT_EQ(x3d_text([&] { scenelib::write_polygon(3, corners); }), "");
}

// The corners in the caller's order (reversed, as every face), whichever
// side the normals point to: they are the caller's business.
TEST(X3d, PatchesAreTriangleSetsInTheCallersOrder) {
    const Vec4 corners[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    const Vec4 up[4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
    const Vec4 down[4] = {{0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}};
    const struct {
        int count;
        const Vec4* normals;
        const char* geometry;
    } cases[] = {
        {3, up,
         " geometry IndexedTriangleSet { index [ 0 2 1 ] coord Coordinate { point [ 0 0 0, 1 0 0, "
         "1 1 0 ] } normal Normal { vector [ 0 0 -1, 0 0 -1, 0 0 -1 ] } solid FALSE } }\n"},
        {3, down,
         " geometry IndexedTriangleSet { index [ 0 2 1 ] coord Coordinate { point [ 0 0 0, 1 0 0, "
         "1 1 0 ] } normal Normal { vector [ 0 0 1, 0 0 1, 0 0 1 ] } solid FALSE } }\n"},
        // Any other count of three or more is a fan.
        {4, up,
         " geometry IndexedTriangleSet { index [ 0 2 1 0 3 2 ] coord Coordinate { point [ 0 0 0, "
         "1 0 0, 1 1 0, 0 1 0 ] } normal Normal { vector [ 0 0 -1, 0 0 -1, 0 0 -1, 0 0 -1 ] } "
         "solid FALSE } }\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(x3d_text([&] { scenelib::write_patch(c.count, corners, c.normals); }, "txt007"),
                  with_appearance("Shape {", named, c.geometry));
    }
    EXPECT_EQ(x3d_text([&] { scenelib::write_patch(2, corners, up); }), "");
}

std::string cone_text(Vec4 base, Vec4 apex, int approximate = 0) {
    return x3d_text(
        [&] { scenelib::write_cone(&base, &apex, static_cast<std::int16_t>(approximate)); },
        "txt007");
}

// A Y-axis primitive in a Transform at the middle of the axis, turned from
// +y onto it; Cone's point is at +y, so it is turned towards the end of
// radius 0.  The ends stay open and the inside is drawn.
TEST(X3d, CylindersAndPointedConesAreNativeInTransforms) {
    const struct {
        const char* what;
        Vec4 base, apex;
        const char* transform;
        const char* geometry;
    } cases[] = {
        {"a cylinder along z",
         {-1.5, 2, 0, 0.7},
         {-1.5, 2, 2, 0.7},
         "Transform { translation -1.5 2 -1 rotation -1 0 0 1.5708 children [ Shape {",
         " geometry Cylinder { radius 0.7 height 2 top FALSE bottom FALSE solid FALSE } } ] }\n"},
        {"a cone up y",
         {0, 0, 0, 1},
         {0, 2, 0, 0},
         "Transform { translation 0 1 0 children [ Shape {",
         " geometry Cone { bottomRadius 1 height 2 bottom FALSE solid FALSE } } ] }\n"},
        {"its point at the base",
         {0, 0, 0, 0},
         {0, 2, 0, 1},
         "Transform { translation 0 1 0 rotation 1 0 0 3.14159 children [ Shape {",
         " geometry Cone { bottomRadius 1 height 2 bottom FALSE solid FALSE } } ] }\n"},
        {"a cone along -x",
         {3, 0, 0, 0.5},
         {1, 0, 0, 0},
         "Transform { translation 2 0 0 rotation 0 0 1 1.5708 children [ Shape {",
         " geometry Cone { bottomRadius 0.5 height 2 bottom FALSE solid FALSE } } ] }\n"},
        {"a slanted cylinder",
         {0, 0, 0, 1},
         {1, 1, 1, 1},
         "Transform { translation 0.5 0.5 -0.5 rotation -0.707107 0 -0.707107 0.955317 children [ "
         "Shape {",
         " geometry Cylinder { radius 1 height 1.73205 top FALSE bottom FALSE solid FALSE } } ] "
         "}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cone_text(c.base, c.apex), with_appearance(c.transform, named, c.geometry));
    }
}

// The numbers between "NAME [" and the next "]", commas taken for blanks.
std::vector<std::string> listed(const std::string& text, const std::string& name) {
    const std::size_t from = text.find(name + " [");
    EXPECT_NE(from, std::string::npos) << name;
    if (from == std::string::npos) return {};
    const std::size_t begin = from + name.size() + 2;
    std::string inside = text.substr(begin, text.find(']', begin) - begin);
    for (char& c : inside)
        if (c == ',') c = ' ';
    std::vector<std::string> items;
    std::size_t at = 0;
    while ((at = inside.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t end = inside.find(' ', at);
        items.push_back(inside.substr(at, end - at));
        at = end;
    }
    return items;
}

// The triangles of one IndexedTriangleSet, through its index.
std::vector<scenetest::PrintedTriangle> x3d_triangles(const std::string& text) {
    const std::vector<std::string> index = listed(text, "index");
    const std::vector<std::string> point = listed(text, "point");
    const std::vector<std::string> vector = listed(text, "vector");
    std::vector<scenetest::PrintedTriangle> triangles(index.size() / 3);
    for (std::size_t i = 0; i < index.size(); ++i) {
        const std::size_t k = std::stoul(index[i]) * 3;
        if (k + 2 >= point.size() || k + 2 >= vector.size()) {
            ADD_FAILURE() << "index " << index[i] << " out of range";
            return {};
        }
        scenetest::PrintedTriangle& t = triangles[i / 3];
        t.corner[i % 3] = Vec4{scenetest::number_of(point[k]), scenetest::number_of(point[k + 1]),
                               scenetest::number_of(point[k + 2]), 1};
        t.normal[i % 3] = Vec4{scenetest::number_of(vector[k]), scenetest::number_of(vector[k + 1]),
                               scenetest::number_of(vector[k + 2]), 0};
    }
    return triangles;
}

// A cone of two different non-zero radii has no node: the mesh of
// write_cone_mesh stands for it, as for any cone asked to be approximated,
// as one triangle set.
TEST(X3d, TruncatedConesAndApproximationsAreMeshes) {
    scenelib::set_mesh_resolution(3, 3);
    const std::string truncated = cone_text({0, 0, 0, 1}, {0, 0, 2, 0.5});
    const std::string asked = cone_text({0, 0, 0, 1}, {0, 0, 2, 1}, 1);
    scenelib::set_mesh_resolution(4, 4);
    for (const std::string& text : {truncated, asked}) {
        EXPECT_EQ(count_of(text, "\n"), 1u);
        EXPECT_EQ(count_of(text,
                           "Shape { appearance Appearance { material USE txt007 } geometry "
                           "IndexedTriangleSet { index [ 0 6 7 0 7 1 "),
                  1u);
        EXPECT_EQ(x3d_triangles(text).size(), 12u);
        EXPECT_EQ(count_of(text, "Transform"), 0u);
    }
}

TEST(X3d, BoxesAndSpheresAreNative) {
    const Vec4 low{-5, 4.5, 0, 1}, high{-3, 6.5, 2, 1};
    const std::string box = with_appearance("Transform { translation -4 5.5 -1 children [ Shape {",
                                            named, " geometry Box { size 2 2 2 } } ] }\n");
    EXPECT_EQ(x3d_text([&] { scenelib::write_box(&low, &high); }, "txt007"), box);
    // The corners in either order.
    EXPECT_EQ(x3d_text([&] { scenelib::write_box(&high, &low); }, "txt007"), box);

    const Vec4 sphere{1.5, -1.5, 1, 0.8};
    EXPECT_EQ(x3d_text([&] { scenelib::write_sphere(&sphere, 0); }),
              with_appearance("Transform { translation 1.5 -1.5 -1 children [ Shape {", unnamed,
                              " geometry Sphere { radius 0.8 } } ] }\n"));
}

// The triangles as the caller gave them: mirrored back, the corners in
// their first order.
std::vector<scenetest::PrintedTriangle> in_callers_frame(
    std::vector<scenetest::PrintedTriangle> triangles) {
    for (scenetest::PrintedTriangle& t : triangles) {
        std::swap(t.corner[1], t.corner[2]);
        std::swap(t.normal[1], t.normal[2]);
        for (int k = 0; k < 3; ++k) {
            t.corner[k] = mirrored(t.corner[k]);
            t.normal[k] = mirrored(t.normal[k]);
        }
    }
    return triangles;
}

// Equal numbers, 0 and -0 alike (a mirrored 0 is written 0).
bool same_numbers(const std::vector<scenetest::PrintedTriangle>& a,
                  const std::vector<scenetest::PrintedTriangle>& b) {
    if (a.size() != b.size()) return false;
    const auto same = [](const Vec4& p, const Vec4& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w;
    };
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (!same(a[i].corner[k], b[i].corner[k]) || !same(a[i].normal[k], b[i].normal[k]))
                return false;
    return true;
}

// The library's meshes run counterclockwise seen from outside, along their
// normals: each is one triangle set of shared corners, whose triangles,
// taken back into the caller's frame, are those of the shape's Mesh, in
// order.
TEST(X3d, MeshesAreTriangleSetsThatKeepTheirOrder) {
    const Vec4 centre{1, 2, 3, 1};
    const Vec4 sphere{1, 2, 3, 2};
    const Vec4 axis{0, 1, 1, 0};
    const struct {
        const char* what;
        std::function<void()> write;
        std::size_t patches;
        std::function<scenelib::Mesh()> mesh;
    } cases[] = {
        // 144 triangles, and 30 more where the faces' 3 and 4 points meet.
        {"sphere", [&] { scenelib::write_sphere(&sphere, 1); }, 12 * 3 * 4 + 30,
         [&] { return scenelib::sphere_mesh(sphere, 3, 4); }},
        {"torus",
         [&] {
             Vec4 a = axis;
             scenelib::write_torus(&centre, &a, 2, 0.5, 0);
         },
         2 * 3 * 4, [&] { return scenelib::torus_mesh(centre, axis, 2, 0.5, 3, 4); }},
        {"superquadric", [&] { scenelib::write_superquadric(&centre, 1, 2, 3, 0.5, 1.6); },
         4 * 3 * (8 * 4 - 2),
         [&] { return scenelib::superquadric_mesh(centre, 1, 2, 3, 0.5, 1.6, 3, 4); }},
        {"cone",
         [&] {
             Vec4 base{0, 0, 0, 1}, apex{0, 0, 2, 0.5};
             scenelib::write_cone(&base, &apex, 1);
         },
         4 * 3,
         [] {
             return scenelib::cone_mesh({0, 0, 0, 1}, {0, 0, 2, 0.5}, 3, 4);
         }},
    };
    // Fine enough that no triangle spans half a turn of the tube.
    scenelib::set_mesh_resolution(3, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = x3d_text(c.write);
        EXPECT_EQ(count_of(text, "\n"), 1u);
        EXPECT_EQ(count_of(text, "IndexedTriangleSet { index ["), 1u);
        const auto triangles = x3d_triangles(text);
        EXPECT_EQ(triangles.size(), c.patches);
        EXPECT_TRUE(same_numbers(in_callers_frame(triangles),
                                 scenetest::as_printed(scenetest::mesh_triangles(c.mesh()))));
    }
    scenelib::set_mesh_resolution(4, 4);
}

// The faces of one Shape as X3D's readers draw them (ccw TRUE: the front is
// the side from which the corners run counterclockwise, right-handed),
// taken back into the caller's frame: a triangle set through its index, a
// face set as the fan of each face.
std::vector<scenetest::FrontTriangle> x3d_fronts(const std::string& text) {
    const bool faces = text.find("IndexedFaceSet") != std::string::npos;
    const std::vector<std::string> index = listed(text, faces ? "coordIndex" : "index");
    const std::vector<std::string> point = listed(text, "point");
    const auto corner = [&point](const std::string& k) {
        const std::size_t at = std::stoul(k) * 3;
        return Vec4{scenetest::number_of(point.at(at)), scenetest::number_of(point.at(at + 1)),
                    scenetest::number_of(point.at(at + 2)), 1};
    };
    std::vector<std::array<Vec4, 3>> drawn;
    if (faces) {
        std::vector<Vec4> face;
        for (const std::string& k : index) {
            if (k != "-1") {
                face.push_back(corner(k));
                continue;
            }
            for (std::size_t i = 1; i + 1 < face.size(); ++i)
                drawn.push_back({face[0], face[i], face[i + 1]});
            face.clear();
        }
    } else {
        for (std::size_t i = 0; i + 2 < index.size(); i += 3)
            drawn.push_back({corner(index[i]), corner(index[i + 1]), corner(index[i + 2])});
    }
    std::vector<scenetest::FrontTriangle> fronts;
    for (const auto& t : drawn) {
        const Vec4 front = vec_cross(vec_difference(t[1], t[0]), vec_difference(t[2], t[0]));
        fronts.push_back({{mirrored(t[0]), mirrored(t[1]), mirrored(t[2])}, mirrored(front)});
    }
    return fronts;
}

// The library's meshes are counterclockwise seen from outside: so are they
// in X3D, the creased superquadrics included.
TEST(X3d, EveryLibraryMeshFacesOutward) {
    for (const scenetest::ClosedShape& shape : scenetest::closed_shapes()) {
        SCOPED_TRACE(shape.what);
        const std::string text = scenetest::written(SceneFormat::x3d, shape.write);
        const std::vector<scenetest::FrontTriangle> fronts = x3d_fronts(text);
        EXPECT_GT(fronts.size(), 20u);
        EXPECT_EQ(scenetest::facing_inside(shape, fronts), "");
    }
}

// The clockwise triangle's front faces -z as the reader draws it,
// whichever statement writes it.
TEST(X3d, ACallersClockwiseTriangleStaysClockwise) {
    for (const auto& c : scenetest::clockwise_triangle_calls()) {
        SCOPED_TRACE(c.what);
        const auto fronts = x3d_fronts(scenetest::written(SceneFormat::x3d, c.write));
        ASSERT_EQ(fronts.size(), 1u);
        EXPECT_EQ(fronts[0].front.x, 0.0);
        EXPECT_EQ(fronts[0].front.y, 0.0);
        EXPECT_EQ(fronts[0].front.z, -1.0);
    }
}

}  // namespace
