// Binary glTF 2.0 (.glb).  A glb states the length of its JSON before its
// binary data, so the whole scene is kept until its end (finish) and then
// written as one file: the header, the JSON chunk, the BIN chunk.
//
// Every primitive is triangles, kept in a TriangleStore
// (shared/triangle_store.h): each of its parts, a mesh call or a run of
// consecutive patches and polygons with one surface, is one glTF mesh with
// one primitive of POSITION, NORMAL and 32-bit indices.  All of the
// scene's corners are one bufferView of stride 24 and all its indices a
// second; each primitive's accessors begin at its own offset in these.
// The library's meshes keep about one corner for two triangles (about 24
// bytes a triangle); a polygon's corners all get its face normal, so it
// shades flat.  The store leaves out a triangle whose corners span no
// area, of which the validator would report one of equal corners.
//
// glTF is right-handed and the library's coordinates are left-handed, as
// POV-Ray's: every point and direction is kept mirrored, z -> -z, and every
// triangle with its last two corners exchanged, so that readers show
// POV-Ray's picture and the front of each triangle is the side from which
// the caller's corners run counterclockwise.  The mirror is in the data,
// not in a node: not every viewer turns the winding under a transform of
// negative determinant (F3D does not), and the camera's transform must not
// mirror.  nodes[0] then turns the mirrored up of the last viewpoint onto
// glTF's +Y (the turn of vecmath::mat_right_handed), so that viewers, which
// orbit about +Y, show the scene upright; the camera, the lights and the
// meshes are its children.  docs/glb.md says how surfaces, lights and the
// camera are mapped.
#include "scenelib/formats/glb.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "scenelib/formats/format.h"
#include "scenelib/formats/shared/json_writer.h"
#include "scenelib/formats/shared/triangle_store.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the BIN chunk is the corners and indices as they lie in memory, and a glb is "
              "little-endian");

namespace scenelib {

namespace {

thread_local std::uint64_t file_limit = glb_most_bytes;

}  // namespace

std::uint64_t glb_file_limit() { return file_limit; }

void set_glb_file_limit(std::uint64_t bytes) {
    file_limit = bytes == 0 || bytes > glb_most_bytes ? glb_most_bytes : bytes;
}

namespace {

constexpr std::uint64_t corner_bytes = sizeof(StoredCorner);
constexpr std::uint64_t index_bytes = sizeof(std::uint32_t);
// The header and the two chunk headers.
constexpr std::uint64_t frame_bytes = 12 + 8 + 8;

// A material as written: factors within their glTF ranges.
struct Material {
    std::string name;  // empty for the plain material
    float base[3];
    float emissive[3];
    float metallic, roughness, specular, transmission, ior;
};

struct PointLight {
    float position[3];
    float candela;
};

struct View {
    float translation[3];
    double rotation[4];  // x, y, z, w
    double yfov, aspect, znear;
};

[[noreturn]] void out_of_memory(Output& out) {
    out.fail_on_stderr("Failed to allocate the glb scene's data\n");
}

// f(), a piece of a statement that allocates; memory exhausted ends the
// call with the glb scene's message.
template <class F>
auto allocating(Output& out, F f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        out_of_memory(out);
    }
}

// Within the range of a float, where converting to one is defined.
bool finite_float(double value) {
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

bool finite_point(const Vec4& p) {
    return finite_float(p.x) && finite_float(p.y) && finite_float(p.z);
}

bool finite_direction(const Vec4& d) {
    return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
}

float unit_interval(double value) {
    return static_cast<float>(value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value);
}

// The library's colours are what its other readers show as they are (POV-Ray
// 3.7 reads its files without gamma, as 3.6 did; X3D's colours are the
// screen's): sRGB values.  glTF's are linear, and viewers encode what they
// draw as sRGB, so each colour is decoded, held to [0, 1] first.
float linear_colour(double value) {
    const double v = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    return static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}

// ---- The camera ------------------------------------------------------------

// The unit quaternion (x, y, z, w; w >= 0) of the rotation matrix R.
void rotation_quaternion(const double (&R)[3][3], double (&q)[4]) {
    double raw[4];
    vecmath::rotation_quaternion(R, raw);
    const double w = raw[0], x = raw[1], y = raw[2], z = raw[3];
    const double sign = w < 0.0 ? -1.0 : 1.0;
    const double length = std::sqrt((x * x + y * y) + (z * z + w * w));
    q[0] = sign * x / length + 0.0;
    q[1] = sign * y / length + 0.0;
    q[2] = sign * z / length + 0.0;
    q[3] = sign * w / length + 0.0;
}

// The camera c, mirrored into glTF's frame, looks down its node's -z with
// +y up, turned onto that view (vecmath::camera_frame).  An eye on the
// point it looks at keeps glTF's default view.
View camera_view(const Camera& c) {
    View v{};
    put_floats(v.translation, c.from);
    v.yfov = (c.angle * vecmath::pi) / 180.0;
    // The float nearest an angle just short of 180 degrees may be pi itself,
    // which glTF's view does not take.
    if (static_cast<float>(v.yfov) >= vecmath::pi)
        v.yfov = std::nextafter(static_cast<float>(vecmath::pi), 0.0f);
    v.aspect = c.aspect;
    v.znear = c.hither;
    double R[3][3];
    if (!vecmath::camera_frame(c.from, c.at, c.up, R)) {
        v.rotation[3] = 1.0;
        return v;
    }
    rotation_quaternion(R, v.rotation);
    return v;
}

// ---- Surfaces --------------------------------------------------------------

constexpr double sqrt2 = 1.4142135623730951;

// glTF's roughness r gives the microfacet distribution (GGX, alpha = r^2)
// D(a) = alpha^2 / (pi (alpha^2 cos^2 a + sin^2 a)^2) at the half-way
// vector's angle a off the normal; it falls to half its peak at a where
// alpha^2 = sin^2 a / (sqrt2 - cos^2 a).  The library's highlight falls to
// half where the reflected and the viewing direction are twice the
// highlight angle apart, the half-way vector that angle off the normal.
// From 45 degrees on the highlight is as wide as the library's gets.
double highlight_roughness(double highlight_angle) {
    const double a = (std::fmin(highlight_angle, 45.0) * vecmath::pi) / 180.0;
    if (!(a > 0.0)) return 0.0;
    const double s = std::sin(a), c = std::cos(a);
    return std::sqrt(std::sqrt((s * s) / (sqrt2 - c * c)));
}

Material surface_material(const Surface& s) {
    Material m;
    m.name = s.name != nullptr ? s.name : "";
    const double rgb[3] = {s.color.x, s.color.y, s.color.z};
    for (int k = 0; k < 3; ++k) {
        m.base[k] = linear_colour(s.diffuse * rgb[k]);
        m.emissive[k] = linear_colour(s.ambient * rgb[k]);
    }
    m.metallic = unit_interval(s.reflection);
    m.specular = unit_interval(s.specular);
    m.roughness = s.specular > 0.0     ? unit_interval(highlight_roughness(s.highlight_angle))
                  : s.reflection > 0.0 ? 0.0f
                                       : 1.0f;
    m.transmission = unit_interval(s.transmission);
    m.ior = static_cast<float>(s.ior < 1.0 ? 1.0 : s.ior);
    return m;
}

void put_u32(Output& out, std::uint64_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

// ---- The JSON text ---------------------------------------------------------

void material_json(JsonWriter& j, const Material& m) {
    j.begin_object();
    if (!m.name.empty()) j.string_property("name", m.name);
    j.object_property("pbrMetallicRoughness");
    j.array_property("baseColorFactor");
    for (int k = 0; k < 3; ++k) j.number(m.base[k]);
    j.integer(1);
    j.end_array();
    j.number_property("metallicFactor", m.metallic);
    j.number_property("roughnessFactor", m.roughness);
    j.end_object();
    if (m.emissive[0] != 0.0f || m.emissive[1] != 0.0f || m.emissive[2] != 0.0f)
        j.floats_property("emissiveFactor", m.emissive, 3);
    j.bool_property("doubleSided", true);
    j.object_property("extensions");
    if (m.transmission > 0.0f) {
        j.object_property("KHR_materials_ior");
        j.number_property("ior", m.ior);
        j.end_object();
    }
    j.object_property("KHR_materials_specular");
    j.number_property("specularFactor", m.specular);
    j.end_object();
    if (m.transmission > 0.0f) {
        j.object_property("KHR_materials_transmission");
        j.number_property("transmissionFactor", m.transmission);
        j.end_object();
    }
    j.end_object();
    j.end_object();
}

// The turn of mat_right_handed: the shortest turn of the caller's up,
// mirrored, onto +y (half a turn about x for -y), as a quaternion.  False
// where there is no turn (up is +y, or has no length), and none is written.
bool root_rotation(const Vec4& up, double (&rotation)[4]) {
    Mat4 change;
    vecmath::mat_right_handed(&change, &up, 1);
    // The change is the mirror, which negates z, then the turn: without the
    // mirror's sign on its third row, its rows are the turn's, and their
    // transpose the matrix that turns columns.
    double R[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) R[k][r] = r == 2 ? -change.m[r][k] : change.m[r][k];
    rotation_quaternion(R, rotation);
    return !(rotation[0] == 0.0 && rotation[1] == 0.0 && rotation[2] == 0.0);
}

// glTF's codes of the accessors' components: 32-bit floats and unsigned
// integers.
constexpr int float_component = 5126;
constexpr int index_component = 5125;

// An accessor's properties but the extremes, its object left open for them.
void begin_accessor(JsonWriter& j, int view, std::uint64_t offset, int component,
                    std::uint64_t count, const char* type) {
    j.begin_object();
    j.integer_property("bufferView", view);
    j.integer_property("byteOffset", offset);
    j.integer_property("componentType", component);
    j.integer_property("count", count);
    j.string_property("type", type);
}

// ---- The format ------------------------------------------------------------

// One scene in glb: what its statements gather, written by finish.
class Glb final : public SceneStatements {
public:
    static constexpr FormatDescription description{
        SceneFormat::glb,
        "glb",
        {".glb", Handedness::right_converted, Encoding::binary},
        native::polygon | native::patch | native::mesh | native::named_surfaces,
        nullptr};

    // The last viewpoint is the camera.
    void viewpoint(Output& out, Camera& c) override {
        if (!finite_point(c.from) || !finite_point(c.at) || !finite_point(c.up) ||
            !std::isfinite(c.angle) || !finite_float(c.aspect) || !finite_float(c.hither))
            out.fail("glb: the viewpoint has a number that is not finite\n");
        if (!(c.angle > 0.0 && c.angle < 180.0))
            out.fail("glb: the viewpoint's angle %g is not between 0 and 180 degrees\n", c.angle);
        // As the 32-bit floats written.
        if (!(static_cast<float>(c.aspect) > 0.0f))
            out.fail("glb: the viewpoint's aspect %g is not positive\n", c.aspect);
        if (!(static_cast<float>(c.hither) > 0.0f))
            out.fail("glb: hither %g is not positive, as glTF's near plane must be\n", c.hither);
        Camera in_frame = c;
        in_frame.from = vec_mirrored(c.from);
        in_frame.at = vec_mirrored(c.at);
        in_frame.up = vec_mirrored(c.up);
        view_ = camera_view(in_frame);
        up_ = c.up;
        has_view_ = true;
    }
    // glTF's point lights fall off with the square of the distance, the
    // other formats' not at all: intensity i is i pi d^2 candela, d the
    // distance to the point the camera looks at (1 for a light there), so
    // that a white diffuse surface facing the light at that point is as
    // bright as the other formats make it.
    void light(Output& out, const Light& l) override {
        const Vec4 at = out.look_at();
        const double dx = l.x - at.x, dy = l.y - at.y, dz = l.z - at.z;
        const double squared = (dx * dx + dy * dy) + dz * dz;
        const double intensity = light_intensity(l);
        const double candela =
            (intensity > 0.0 ? intensity : 0.0) * vecmath::pi * (squared != 0.0 ? squared : 1.0);
        if (!finite_float(l.x) || !finite_float(l.y) || !finite_float(l.z) ||
            !std::isfinite(l.intensity) || !finite_float(candela))
            out.fail("glb: the light has a number that is not finite as a 32-bit float\n");
        allocating(out, [&] {
            lights_.push_back(PointLight{
                {static_cast<float>(l.x), static_cast<float>(l.y), -static_cast<float>(l.z) + 0.0f},
                static_cast<float>(candela)});
        });
    }
    // glTF has no background: it is the scene's extras.background, which
    // examples/gltf/view.html paints.
    void background(Output& out, const Vec4& c) override {
        if (!finite_point(c)) out.fail("glb: the background colour is not finite\n");
        background_[0] = linear_colour(c.x);
        background_[1] = linear_colour(c.y);
        background_[2] = linear_colour(c.z);
        has_background_ = true;
    }
    void surface(Output& out, const Surface& s) override {
        const double values[] = {s.color.x,      s.color.y,    s.color.z,  s.ambient,
                                 s.diffuse,      s.reflection, s.specular, s.highlight_angle,
                                 s.transmission, s.ior};
        for (const double v : values)
            if (!std::isfinite(v)) out.fail("glb: the surface has a number that is not finite\n");
        // The others are held to [0, 1].
        if (!finite_float(s.ior))
            out.fail("glb: the surface's ior %g is not finite as a 32-bit float\n", s.ior);
        allocating(out, [&] { materials_.push_back(surface_material(s)); });
        // The new material may take a name looked up before.
        last_material_ = -1;
    }
    // Flat: every corner gets the polygon's normal (Newell's, of the whole
    // outline), or each triangle of the fan its own where the outline
    // encloses no area.
    void polygon(Output& out, const Corners& corners) override {
        const int n = corners.size();
        allocating(out, [&] {
            polygon_corners_.clear();
            for (const Vec4& corner : corners) polygon_corners_.push_back(corner);
            polygon_normals_.resize(static_cast<std::size_t>(n));
        });
        const Vec4* v = polygon_corners_.data();
        Vec4 normal{0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < n; ++i) {
            if (!finite_point(v[i]))
                out.fail("glb: a corner of the polygon is not finite as a 32-bit float\n");
            const Vec4& p = v[i];
            const Vec4& q = v[i + 1 < n ? i + 1 : 0];
            normal.x += (p.y - q.y) * (p.z + q.z);
            normal.y += (p.z - q.z) * (p.x + q.x);
            normal.z += (p.x - q.x) * (p.y + q.y);
        }
        vec_normalize(&normal);
        for (Vec4& k : polygon_normals_) k = normal;
        add_fan(out, n, v, polygon_normals_.data());
    }
    // Three or more corners as a fan; fewer write nothing.
    void patch(Output& out, int n, const Vec4* vertices, const Vec4* normals) override {
        if (n < 3) return;
        for (int k = 0; k < n; ++k) {
            if (!finite_point(vertices[k]))
                out.fail("glb: a corner of the patch is not finite as a 32-bit float\n");
            if (!finite_direction(normals[k]))
                out.fail("glb: a normal of the patch is not finite\n");
        }
        add_fan(out, n, vertices, normals);
    }
    // The writer's checks have matched its normals and indices to its
    // corners; the numbers are the format's to check, as the shapes'
    // meshes of the module-wide functions are not checked.  They are
    // checked as the corners are stored, in one pass; a mesh the store
    // has no room for is checked first, so that its numbers' faults are
    // still the ones reported.
    void mesh(Output& out, const Mesh& m) override {
        const std::uint64_t corners = m.positions.size();
        const std::uint64_t indices = 3 * static_cast<std::uint64_t>(m.triangles.size());
        if (m.triangles.empty() || !fits(corners, indices) || !store_.reserve(corners, indices))
            check_numbers(out, m);
        if (m.triangles.empty()) return;
        make_room(out, corners, indices);
        const TriangleStore::MeshFault fault =
            allocating(out, [&] { return store_.prepare_mesh(m); });
        if (fault.found) fail_numbers(out, fault.normal);
        const std::uint32_t material = find_or_add_material(out);
        allocating(out, [&] { store_.add_mesh(material, m); });
    }

    // The whole file.  Everything that can refuse it is checked before its
    // first byte goes out; a write error is reported after the last.
    void finish(Output& out) override {
        if (written_) return;
        store_.close_run();
        std::string json = allocating(out, [&] {
            std::string text = scene_json();
            text.append((4 - text.size() % 4) % 4, ' ');
            return text;
        });
        const std::uint64_t bin = store_.corners().bytes() + store_.indices().bytes();
        const std::uint64_t total = 12 + 8 + json.size() + (bin > 0 ? 8 + bin : 0);
        if (total > limit_) fail_size_limit(out);
        written_ = true;
        out.reserve(total);
        out.append("glTF", 4);
        put_u32(out, 2);
        put_u32(out, total);
        put_u32(out, json.size());
        out.append("JSON", 4);
        out.append(json.data(), json.size());
        if (bin > 0) {
            put_u32(out, bin);
            out.append("BIN\0", 4);
            store_.corners().for_each_block([&out](const StoredCorner* data, std::size_t count) {
                out.append(reinterpret_cast<const char*>(data), count * sizeof(StoredCorner));
            });
            store_.indices().for_each_block([&out](const std::uint32_t* data, std::size_t count) {
                out.append(reinterpret_cast<const char*>(data), count * sizeof(std::uint32_t));
            });
        }
        // Whether it all arrived is the writer's to report, as for any
        // statement's text.
    }

private:
    [[noreturn]] void fail_size_limit(Output& out) const {
        out.fail(
            "glb: the scene would pass the size limit of %d bytes (a .glb states its lengths in "
            "32 bits)\n",
            static_cast<long long>(limit_));
    }

    // Whether the file stays within the limit with corners and indices
    // more.
    bool fits(std::uint64_t corners, std::uint64_t indices) const {
        const std::uint64_t bytes = frame_bytes +
                                    (store_.corners().size() + corners) * corner_bytes +
                                    (store_.indices().size() + indices) * index_bytes;
        return bytes <= limit_ && corners <= limit_ && indices <= limit_;
    }
    // Makes room in the store for corners and indices more, or refuses the
    // call when the file would pass the limit.
    void make_room(Output& out, std::uint64_t corners, std::uint64_t indices) {
        if (!fits(corners, indices)) fail_size_limit(out);
        if (!store_.reserve(corners, indices)) out_of_memory(out);
    }

    [[noreturn]] static void fail_numbers(Output& out, bool normal) {
        if (normal) out.fail("glb: a normal of the mesh is not finite\n");
        out.fail("glb: a corner of the mesh is not finite as a 32-bit float\n");
    }
    // The mesh's numbers on their own, for a mesh that is not stored.
    static void check_numbers(Output& out, const Mesh& m) {
        for (std::size_t k = 0; k < m.positions.size(); ++k) {
            const auto& p = m.positions[k];
            const auto& n = m.normals[k];
            if (!finite_float(p[0]) || !finite_float(p[1]) || !finite_float(p[2]))
                fail_numbers(out, false);
            if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]))
                fail_numbers(out, true);
        }
    }

    // The fan of triangles about the first corner, for a patch or a polygon
    // of n >= 3 corners whose numbers are checked.
    void add_fan(Output& out, int n, const Vec4* vertices, const Vec4* normals) {
        const std::uint64_t triangles = static_cast<std::uint64_t>(n - 2);
        make_room(out, 3 * triangles, 3 * triangles);
        if (!store_.ready_for_fans()) out_of_memory(out);
        const std::uint32_t material = find_or_add_material(out);
        allocating(out, [&] { store_.add_fan(material, n, vertices, normals); });
    }

    // The material of the current surface name: the last material defined
    // with that name; a name no surface call has defined (one the caller
    // set) gets a plain material of its own, added here, and no name the
    // plain material, added at its first use.
    std::uint32_t find_or_add_material(Output& out) {
        const char* name = out.surface_name();
        return allocating(out, [&] {
            if (name == nullptr) {
                if (plain_material_ < 0) {
                    materials_.push_back(
                        Material{"", {1.0f, 1.0f, 1.0f}, {}, 0.0f, 1.0f, 1.0f, 0.0f, 1.5f});
                    plain_material_ = static_cast<long>(materials_.size() - 1);
                }
                return static_cast<std::uint32_t>(plain_material_);
            }
            if (last_material_ >= 0 && last_name_ == name)
                return static_cast<std::uint32_t>(last_material_);
            long found = static_cast<long>(materials_.size()) - 1;
            while (found >= 0 && materials_[found].name != name) --found;
            if (found < 0) {
                materials_.push_back(
                    Material{name, {1.0f, 1.0f, 1.0f}, {}, 0.0f, 1.0f, 1.0f, 0.0f, 1.5f});
                found = static_cast<long>(materials_.size() - 1);
            }
            last_material_ = -1;
            last_name_ = name;
            last_material_ = found;
            return static_cast<std::uint32_t>(found);
        });
    }

    std::string scene_json() const;
    void nodes_json(JsonWriter& j) const;
    void meshes_json(JsonWriter& j) const;

    std::uint64_t limit_ = glb_file_limit();
    bool has_view_ = false;
    View view_{};
    // The last viewpoint's up, as the caller gave it.
    Vec4 up_{};
    bool has_background_ = false;
    float background_[3] = {0.0f, 0.0f, 0.0f};
    std::vector<PointLight> lights_;
    std::vector<Material> materials_;
    // The material without a surface (none yet: -1).
    long plain_material_ = -1;
    // The surface name last looked up and its material (-1: none).
    std::string last_name_;
    long last_material_ = -1;
    TriangleStore store_{TriangleStore::Frame::mirrored};
    // A polygon's corners and normals, for the fan.
    std::vector<Vec4> polygon_corners_, polygon_normals_;
    // Set once the file has begun to go out, so that a second finish after
    // a write error does not write it again.
    bool written_ = false;
};

std::string Glb::scene_json() const {
    JsonWriter j;
    bool transmission = false;
    for (const Material& m : materials_) transmission = transmission || m.transmission > 0.0f;
    j.begin_object();
    j.object_property("asset");
    j.string_property("version", "2.0");
    j.string_property("generator", "scenelib");
    j.end_object();

    std::vector<const char*> used;
    if (!lights_.empty()) used.push_back("KHR_lights_punctual");
    if (transmission) used.push_back("KHR_materials_ior");
    if (!materials_.empty()) used.push_back("KHR_materials_specular");
    if (transmission) used.push_back("KHR_materials_transmission");
    if (!used.empty()) {
        j.array_property("extensionsUsed");
        for (const char* name : used) j.string(name);
        j.end_array();
    }
    if (!lights_.empty()) {
        j.object_property("extensions");
        j.object_property("KHR_lights_punctual");
        j.array_property("lights");
        for (const PointLight& light : lights_) {
            j.begin_object();
            j.string_property("type", "point");
            j.number_property("intensity", light.candela);
            j.end_object();
        }
        j.end_array();
        j.end_object();
        j.end_object();
    }

    const bool has_children = has_view_ || !lights_.empty() || !store_.parts().empty();
    j.integer_property("scene", 0);
    j.array_property("scenes");
    j.begin_object();
    if (has_children) {
        j.array_property("nodes");
        j.integer(0);
        j.end_array();
    }
    if (has_background_) {
        j.object_property("extras");
        j.floats_property("background", background_, 3);
        j.end_object();
    }
    j.end_object();
    j.end_array();
    if (has_children) nodes_json(j);
    if (has_view_) {
        j.array_property("cameras");
        j.begin_object();
        j.string_property("type", "perspective");
        j.object_property("perspective");
        j.number_property("yfov", view_.yfov);
        j.number_property("aspectRatio", view_.aspect);
        j.number_property("znear", view_.znear);
        j.end_object();
        j.end_object();
        j.end_array();
    }
    if (!materials_.empty()) {
        j.array_property("materials");
        for (const Material& m : materials_) material_json(j, m);
        j.end_array();
    }
    if (!store_.parts().empty()) meshes_json(j);
    j.end_object();
    return j.take();
}

// nodes[0] is the root; its children the camera, the lights and the
// meshes, in that order.
void Glb::nodes_json(JsonWriter& j) const {
    const std::size_t children = (has_view_ ? 1 : 0) + lights_.size() + store_.parts().size();
    j.array_property("nodes");
    j.begin_object();
    j.array_property("children");
    for (std::size_t k = 1; k <= children; ++k) j.integer(k);
    j.end_array();
    double rotation[4];
    if (has_view_ && root_rotation(up_, rotation)) {
        j.array_property("rotation");
        for (const double q : rotation) j.number(q);
        j.end_array();
    }
    j.end_object();
    if (has_view_) {
        j.begin_object();
        j.integer_property("camera", 0);
        j.floats_property("translation", view_.translation, 3);
        j.array_property("rotation");
        for (const double q : view_.rotation) j.number(q);
        j.end_array();
        j.end_object();
    }
    for (std::size_t k = 0; k < lights_.size(); ++k) {
        j.begin_object();
        j.floats_property("translation", lights_[k].position, 3);
        j.object_property("extensions");
        j.object_property("KHR_lights_punctual");
        j.integer_property("light", k);
        j.end_object();
        j.end_object();
        j.end_object();
    }
    for (std::size_t k = 0; k < store_.parts().size(); ++k) {
        j.begin_object();
        j.integer_property("mesh", k);
        j.end_object();
    }
    j.end_array();
}

// Accessors 3k, 3k + 1, 3k + 2: mesh k's positions, normals and indices.
void Glb::meshes_json(JsonWriter& j) const {
    const std::vector<StoredPart>& parts = store_.parts();
    j.array_property("meshes");
    for (std::size_t k = 0; k < parts.size(); ++k) {
        j.begin_object();
        j.array_property("primitives");
        j.begin_object();
        j.object_property("attributes");
        j.integer_property("POSITION", 3 * k);
        j.integer_property("NORMAL", 3 * k + 1);
        j.end_object();
        j.integer_property("indices", 3 * k + 2);
        j.integer_property("material", parts[k].material);
        j.end_object();
        j.end_array();
        j.end_object();
    }
    j.end_array();
    j.array_property("accessors");
    for (const StoredPart& p : parts) {
        begin_accessor(j, 0, p.first_corner * corner_bytes, float_component, p.corner_count,
                       "VEC3");
        j.floats_property("min", p.min, 3);
        j.floats_property("max", p.max, 3);
        j.end_object();
        begin_accessor(j, 0, p.first_corner * corner_bytes + 12, float_component, p.corner_count,
                       "VEC3");
        j.end_object();
        begin_accessor(j, 1, p.first_index * index_bytes, index_component, p.index_count, "SCALAR");
        j.end_object();
    }
    j.end_array();
    const std::uint64_t corners = store_.corners().bytes(), indices = store_.indices().bytes();
    j.array_property("bufferViews");
    j.begin_object();
    j.integer_property("buffer", 0);
    j.integer_property("byteOffset", 0);
    j.integer_property("byteLength", corners);
    j.integer_property("byteStride", 24);
    j.integer_property("target", 34962);
    j.end_object();
    j.begin_object();
    j.integer_property("buffer", 0);
    j.integer_property("byteOffset", corners);
    j.integer_property("byteLength", indices);
    j.integer_property("target", 34963);
    j.end_object();
    j.end_array();
    j.array_property("buffers");
    j.begin_object();
    j.integer_property("byteLength", corners + indices);
    j.end_object();
    j.end_array();
}

}  // namespace

const Format& glb_format() { return format_instance<Glb>(); }

}  // namespace scenelib
