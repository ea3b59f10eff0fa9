// Binary glTF 2.0 (.glb).  A glb states the length of its JSON before its
// binary data, so the whole scene is kept until its end (finish) and then
// written as one file: the header, the JSON chunk, the BIN chunk.
//
// Every primitive is triangles.  A mesh call is one glTF mesh, and so is
// each run of consecutive patches and polygons with one surface; each has
// one primitive with POSITION, NORMAL and 32-bit indices.  The corners are
// kept as 32-bit floats, a position and its normal side by side (24 bytes),
// all of the scene's in one bufferView of stride 24 and all its indices in
// a second; each primitive's accessors begin at its own offset in these,
// so nothing is copied when a run ends.  The corners of consecutive
// patches are shared through a small table of the corners last stored, so
// the library's meshes keep about one corner for two triangles (about 24
// bytes a triangle); a polygon's corners all get its face normal, so it
// shades flat.  A triangle whose stored corners span no area (two equal
// corners, or three on a line) is left out: viewers draw nothing of it, and
// the validator reports one of equal corners.
//
// nodes[0] turns the camera's up onto glTF's +Y, so that viewers, which
// orbit about +Y, show the scene upright; the camera, the lights and the
// meshes are its children, given in the caller's coordinates.  docs/glb.md
// says how surfaces, lights and the camera are mapped.
#include "scenelib/formats/glb.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "scenelib/formats/format.h"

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

// One corner as the BIN chunk holds it.
struct Corner {
    float position[3];
    float normal[3];
};
static_assert(sizeof(Corner) == 24, "a corner is six floats without padding");

constexpr std::uint64_t corner_bytes = sizeof(Corner);
constexpr std::uint64_t index_bytes = sizeof(std::uint32_t);
// The header and the two chunk headers.
constexpr std::uint64_t frame_bytes = 12 + 8 + 8;

// Values appended one at a time into blocks of 2^bits, which never move:
// growing costs no copy and no more memory than one block beyond the data.
template <class T, unsigned bits>
class BlockStore {
public:
    static constexpr std::size_t block_size = std::size_t{1} << bits;

    std::size_t size() const { return size_; }
    // Room for count more, so that as many push_backs cannot fail; false
    // when memory is exhausted.
    bool reserve(std::size_t count) {
        const std::size_t needed = (size_ + count + block_size - 1) >> bits;
        try {
            while (blocks_.size() < needed) {
                std::unique_ptr<T[]> block(new T[block_size]);
                blocks_.push_back(std::move(block));
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void push_back(const T& value) {
        blocks_[size_ >> bits][size_ & (block_size - 1)] = value;
        ++size_;
    }
    const T& operator[](std::size_t k) const { return blocks_[k >> bits][k & (block_size - 1)]; }
    // Drops the values from count on; their room stays for the next ones.
    void shrink_to(std::size_t count) { size_ = count; }
    std::size_t bytes() const { return size_ * sizeof(T); }

    // f(data, count) for each block's part in turn.
    template <class F>
    void for_each_block(F f) const {
        for (std::size_t first = 0; first < size_; first += block_size) {
            const std::size_t count = size_ - first < block_size ? size_ - first : block_size;
            f(blocks_[first >> bits].get(), count);
        }
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// A material as written: factors within their glTF ranges.
struct Material {
    std::string name;  // empty for the plain material
    float base[3];
    float emissive[3];
    float metallic, roughness, specular, transmission, ior;
};

// One glTF mesh: its corners and indices in the two stores, the extremes
// of its positions.
struct Primitive {
    std::uint32_t material;
    std::uint64_t first_corner, corner_count;
    std::uint64_t first_index, index_count;
    float min[3], max[3];
};

struct PointLight {
    float position[3];
    float candela;
};

struct View {
    float translation[3];
    double rotation[4];  // x, y, z, w
    double yfov, aspect, znear;
    // The caller's up: what the root node turns onto +Y.
    Vec4 up;
};

// Corners stored lately, by a hash of their bytes: a corner met again in
// the same run is shared instead of stored twice.  A miss only stores a
// corner twice.  Each slot keeps more of the hash beside the corner's place,
// so that a corner seen for the first time is known new without a look at
// the stored corner the slot names.
constexpr unsigned recent_bits = 15;

struct RecentSlot {
    std::uint32_t at;  // 1 + the corner's place; 0 for none
    std::uint32_t check;
};

// Word by word: the corner's floats were just stored one by one, and
// reading them back as wider words would wait for the stores.
std::uint64_t corner_hash(const Corner& c) {
    std::uint32_t w[6];
    std::memcpy(w, &c, sizeof w);
    return ((w[0] * 0x9E3779B97F4A7C15u + w[1] * 0xC2B2AE3D27D4EB4Fu) +
            (w[2] * 0x165667B19E3779F9u + w[3] * 0x27D4EB2F165667C5u)) +
           (w[4] * 0x85EBCA77C2B2AE63u + w[5] * 0xFF51AFD7ED558CCDu);
}

// The same bytes, compared word by word for the same reason.
bool same_corner(const Corner& a, const Corner& b) {
    std::uint32_t x[6], y[6];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]) | (x[4] ^ y[4]) |
            (x[5] ^ y[5])) == 0;
}

class Scene final : public FormatState {
public:
    std::uint64_t limit = glb_file_limit();
    bool has_view = false;
    View view{};
    bool has_background = false;
    float background[3] = {0.0f, 0.0f, 0.0f};
    std::vector<PointLight> lights;
    std::vector<Material> materials;
    // The material without a surface (none yet: -1).
    long plain_material = -1;
    // The surface name last looked up and its material (-1: none).
    std::string last_name;
    long last_material = -1;
    std::vector<Primitive> primitives;
    // Whether the last primitive takes the next patches and polygons.
    bool run_open = false;
    BlockStore<Corner, 14> corners;
    BlockStore<std::uint32_t, 16> indices;
    // Recently stored corners, by their hash.
    std::unique_ptr<RecentSlot[]> recent;
    // A polygon's corners and normals, for the fan.
    std::vector<Vec4> polygon_corners, polygon_normals;
    // Set once the file has begun to go out, so that a second finish after
    // a write error does not write it again.
    bool written = false;
};

Scene& scene(Output& out) { return *static_cast<Scene*>(out.state()); }

[[noreturn]] void out_of_memory(Output& out) {
    out.fail_on_stderr("Failed to allocate the glb scene's data\n");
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

double dot(const Vec4& a, const Vec4& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

Vec4 direction(double x, double y, double z) { return Vec4{x, y, z, 0.0}; }

// Makes room in the stores for corners and indices more, or refuses the
// call when the file would pass the limit.
void make_room(Output& out, Scene& s, std::uint64_t corners, std::uint64_t indices) {
    const std::uint64_t bytes = frame_bytes + (s.corners.size() + corners) * corner_bytes +
                                (s.indices.size() + indices) * index_bytes;
    if (bytes > s.limit || corners > s.limit || indices > s.limit)
        out.fail(
            "glb: the scene would pass the size limit of %d bytes (a .glb states its lengths in "
            "32 bits)\n",
            static_cast<long long>(s.limit));
    if (!s.corners.reserve(corners) || !s.indices.reserve(indices)) out_of_memory(out);
}

// The material of the current surface name: the last material defined
// with that name; a name no surface call has defined (one the caller set)
// gets a plain material of its own, and no name the plain material.
std::uint32_t current_material(Output& out, Scene& s) {
    const char* name = out.surface_name();
    try {
        if (name == nullptr) {
            if (s.plain_material < 0) {
                s.materials.push_back(
                    Material{"", {1.0f, 1.0f, 1.0f}, {}, 0.0f, 1.0f, 1.0f, 0.0f, 1.5f});
                s.plain_material = static_cast<long>(s.materials.size() - 1);
            }
            return static_cast<std::uint32_t>(s.plain_material);
        }
        if (s.last_material >= 0 && s.last_name == name)
            return static_cast<std::uint32_t>(s.last_material);
        long found = static_cast<long>(s.materials.size()) - 1;
        while (found >= 0 && s.materials[found].name != name) --found;
        if (found < 0) {
            s.materials.push_back(
                Material{name, {1.0f, 1.0f, 1.0f}, {}, 0.0f, 1.0f, 1.0f, 0.0f, 1.5f});
            found = static_cast<long>(s.materials.size() - 1);
        }
        s.last_material = -1;
        s.last_name = name;
        s.last_material = found;
        return static_cast<std::uint32_t>(found);
    } catch (const std::bad_alloc&) {
        out_of_memory(out);
    }
}

// Ends the run of patches and polygons; a primitive left without a
// triangle is dropped.
void close_run(Scene& s) {
    if (!s.primitives.empty() && s.primitives.back().index_count == 0) {
        s.corners.shrink_to(s.primitives.back().first_corner);
        s.primitives.pop_back();
    }
    s.run_open = false;
}

Primitive& open_primitive(Output& out, Scene& s, std::uint32_t material, bool run) {
    if (run && s.run_open && s.primitives.back().material == material) return s.primitives.back();
    close_run(s);
    try {
        s.primitives.push_back(Primitive{material,
                                         s.corners.size(),
                                         0,
                                         s.indices.size(),
                                         0,
                                         {INFINITY, INFINITY, INFINITY},
                                         {-INFINITY, -INFINITY, -INFINITY}});
    } catch (const std::bad_alloc&) {
        out_of_memory(out);
    }
    s.run_open = run;
    return s.primitives.back();
}

void store_corner(Scene& s, Primitive& p, const Corner& c) {
    s.corners.push_back(c);
    ++p.corner_count;
    for (int k = 0; k < 3; ++k) {
        if (c.position[k] < p.min[k]) p.min[k] = c.position[k];
        if (c.position[k] > p.max[k]) p.max[k] = c.position[k];
    }
}

// The corner's index in the primitive: a recent equal corner of the same
// primitive, or the corner stored now.
std::uint32_t shared_corner(Scene& s, Primitive& p, const Corner& c) {
    const std::uint64_t hash = corner_hash(c);
    RecentSlot& slot = s.recent[hash >> (64 - recent_bits)];
    const auto check = static_cast<std::uint32_t>(hash);
    std::uint64_t kept = slot.at;
    if (!(slot.check == check && kept > p.first_corner && kept <= s.corners.size() &&
          same_corner(s.corners[kept - 1], c))) {
        kept = s.corners.size() + 1;
        store_corner(s, p, c);
        slot = RecentSlot{static_cast<std::uint32_t>(kept), check};
    }
    return static_cast<std::uint32_t>(kept - 1 - p.first_corner);
}

void put_position(float* to, const Vec4& p) {
    to[0] = static_cast<float>(p.x);
    to[1] = static_cast<float>(p.y);
    to[2] = static_cast<float>(p.z);
}

// n (finite) made unit, or false when it has no direction.
bool put_normal(float* to, const Vec4& n) {
    double x = n.x, y = n.y, z = n.z;
    // The library's own normals are unit already; the caller's need not be,
    // and are scaled by their largest component first, so that squaring
    // them neither overflows nor underflows.
    if (std::fabs(((x * x + y * y) + z * z) - 1.0) > 1e-12) {
        const double largest = std::fmax(std::fmax(std::fabs(x), std::fabs(y)), std::fabs(z));
        if (!(largest > 0.0)) return false;
        x /= largest;
        y /= largest;
        z /= largest;
        const double length = std::sqrt((x * x + y * y) + z * z);
        x /= length;
        y /= length;
        z /= length;
    }
    to[0] = static_cast<float>(x);
    to[1] = static_cast<float>(y);
    to[2] = static_cast<float>(z);
    return true;
}

// Twice the area, as a vector along the face normal, of the triangle of
// the stored positions a, b, c (their differences are exact in double).
Vec4 facing(const float* a, const float* b, const float* c) {
    const Vec4 ab{double{b[0]} - a[0], double{b[1]} - a[1], double{b[2]} - a[2], 0.0};
    const Vec4 ac{double{c[0]} - a[0], double{c[1]} - a[1], double{c[2]} - a[2], 0.0};
    return vec_cross(ab, ac);
}

bool no_area(const Vec4& f) { return f.x == 0.0 && f.y == 0.0 && f.z == 0.0; }

Vec4 normal_sum(const Corner& a, const Corner& b, const Corner& c) {
    return Vec4{(double{a.normal[0]} + b.normal[0]) + c.normal[0],
                (double{a.normal[1]} + b.normal[1]) + c.normal[1],
                (double{a.normal[2]} + b.normal[2]) + c.normal[2], 0.0};
}

// One triangle of a run: its corners a, b, c with their normals (a normal
// without direction takes the triangle's own), turned so that they run
// counterclockwise seen from the side the normals point to, as viewers
// that light both sides of a surface expect.
void add_triangle(Scene& s, Primitive& p, const Vec4& va, const Vec4& vb, const Vec4& vc,
                  const Vec4& na, const Vec4& nb, const Vec4& nc) {
    Corner a, b, c;
    put_position(a.position, va);
    put_position(b.position, vb);
    put_position(c.position, vc);
    const Vec4 f = facing(a.position, b.position, c.position);
    if (no_area(f)) return;
    Corner* const corners[3] = {&a, &b, &c};
    const Vec4* const given[3] = {&na, &nb, &nc};
    bool own_ready = false;
    Vec4 own = f;
    for (int k = 0; k < 3; ++k) {
        if (put_normal(corners[k]->normal, *given[k])) continue;
        if (!own_ready) {
            vec_normalize(&own);
            own_ready = true;
        }
        // The area of floats apart squares to a normal double, so own has a
        // direction; the stand-in only keeps the normal defined.
        if (!put_normal(corners[k]->normal, own))
            put_normal(corners[k]->normal, direction(0, 0, 1));
    }
    const bool reversed = dot(f, normal_sum(a, b, c)) < 0.0;
    const std::uint32_t ia = shared_corner(s, p, a);
    const std::uint32_t ib = shared_corner(s, p, reversed ? c : b);
    const std::uint32_t ic = shared_corner(s, p, reversed ? b : c);
    s.indices.push_back(ia);
    s.indices.push_back(ib);
    s.indices.push_back(ic);
    p.index_count += 3;
}

// The fan of triangles about the first corner, for a patch or a polygon of
// n >= 3 corners whose numbers are checked.
void add_fan(Output& out, Scene& s, int n, const Vec4* vertices, const Vec4* normals) {
    const std::uint64_t triangles = static_cast<std::uint64_t>(n - 2);
    make_room(out, s, 3 * triangles, 3 * triangles);
    if (!s.recent) {
        s.recent.reset(new (std::nothrow) RecentSlot[std::size_t{1} << recent_bits]());
        if (!s.recent) out_of_memory(out);
    }
    Primitive& p = open_primitive(out, s, current_material(out, s), true);
    for (int k = 1; k + 1 < n; ++k)
        add_triangle(s, p, vertices[0], vertices[k], vertices[k + 1], normals[0], normals[k],
                     normals[k + 1]);
}

// ---- The JSON text ---------------------------------------------------------

class Json {
public:
    std::string text;

    void raw(const char* s) { text += s; }
    // As the shortest digits that read back as the same 32-bit float: the
    // precision glTF's readers keep.  Only finite numbers reach here.
    void number(double value) {
        const float f = static_cast<float>(value);
        if (f == 0.0f) {
            text += '0';
            return;
        }
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, f);
        text.append(digits, result.ptr);
    }
    void integer(std::uint64_t value) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        text.append(digits, result.ptr);
    }
    void numbers(const float* values, int count) {
        text += '[';
        for (int k = 0; k < count; ++k) {
            if (k > 0) text += ',';
            number(values[k]);
        }
        text += ']';
    }
    // A name as a JSON string.  Bytes that are not UTF-8 are read as
    // Latin-1, so that the JSON stays valid whatever the caller named.
    void string(const std::string& s) {
        const bool utf8 = valid_utf8(s);
        text += '"';
        for (const char ch : s) {
            const auto byte = static_cast<unsigned char>(ch);
            if (byte == '"' || byte == '\\') {
                text += '\\';
                text += ch;
            } else if (byte < 0x20 || (byte >= 0x80 && !utf8)) {
                static const char hex[] = "0123456789abcdef";
                text += "\\u00";
                text += hex[byte >> 4];
                text += hex[byte & 15];
            } else {
                text += ch;
            }
        }
        text += '"';
    }

private:
    // Well-formed UTF-8: no stray continuation byte, no overlong form, no
    // surrogate, nothing beyond U+10FFFF.
    static bool valid_utf8(const std::string& s) {
        std::size_t k = 0;
        while (k < s.size()) {
            const auto lead = static_cast<unsigned char>(s[k]);
            std::size_t extra;
            if (lead < 0x80)
                extra = 0;
            else if (lead >= 0xC2 && lead <= 0xDF)
                extra = 1;
            else if (lead >= 0xE0 && lead <= 0xEF)
                extra = 2;
            else if (lead >= 0xF0 && lead <= 0xF4)
                extra = 3;
            else
                return false;
            if (s.size() - k <= extra) return false;
            for (std::size_t j = 1; j <= extra; ++j)
                if ((static_cast<unsigned char>(s[k + j]) & 0xC0) != 0x80) return false;
            const auto second = extra > 0 ? static_cast<unsigned char>(s[k + 1]) : 0;
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
                return false;
            k += extra + 1;
        }
        return true;
    }
};

void material_json(Json& j, const Material& m) {
    j.raw("{");
    if (!m.name.empty()) {
        j.raw("\"name\":");
        j.string(m.name);
        j.raw(",");
    }
    j.raw("\"pbrMetallicRoughness\":{\"baseColorFactor\":[");
    for (int k = 0; k < 3; ++k) {
        j.number(m.base[k]);
        j.raw(",");
    }
    j.raw("1],\"metallicFactor\":");
    j.number(m.metallic);
    j.raw(",\"roughnessFactor\":");
    j.number(m.roughness);
    j.raw("}");
    if (m.emissive[0] != 0.0f || m.emissive[1] != 0.0f || m.emissive[2] != 0.0f) {
        j.raw(",\"emissiveFactor\":");
        j.numbers(m.emissive, 3);
    }
    j.raw(",\"doubleSided\":true,\"extensions\":{");
    if (m.transmission > 0.0f) {
        j.raw("\"KHR_materials_ior\":{\"ior\":");
        j.number(m.ior);
        j.raw("},");
    }
    j.raw("\"KHR_materials_specular\":{\"specularFactor\":");
    j.number(m.specular);
    j.raw("}");
    if (m.transmission > 0.0f) {
        j.raw(",\"KHR_materials_transmission\":{\"transmissionFactor\":");
        j.number(m.transmission);
        j.raw("}");
    }
    j.raw("}}");
}

std::string scene_json(const Scene& s) {
    Json j;
    bool transmission = false;
    for (const Material& m : s.materials) transmission = transmission || m.transmission > 0.0f;
    j.raw("{\"asset\":{\"version\":\"2.0\",\"generator\":\"scenelib\"}");

    std::vector<const char*> used;
    if (!s.lights.empty()) used.push_back("KHR_lights_punctual");
    if (transmission) used.push_back("KHR_materials_ior");
    if (!s.materials.empty()) used.push_back("KHR_materials_specular");
    if (transmission) used.push_back("KHR_materials_transmission");
    if (!used.empty()) {
        j.raw(",\"extensionsUsed\":[");
        for (std::size_t k = 0; k < used.size(); ++k) {
            if (k > 0) j.raw(",");
            j.raw("\"");
            j.raw(used[k]);
            j.raw("\"");
        }
        j.raw("]");
    }
    if (!s.lights.empty()) {
        j.raw(",\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[");
        for (std::size_t k = 0; k < s.lights.size(); ++k) {
            j.raw(k > 0 ? ",{\"type\":\"point\",\"intensity\":"
                        : "{\"type\":\"point\",\"intensity\":");
            j.number(s.lights[k].candela);
            j.raw("}");
        }
        j.raw("]}}");
    }

    // nodes[0] is the root; its children the camera, the lights and the
    // meshes, in that order.
    const std::size_t children = (s.has_view ? 1 : 0) + s.lights.size() + s.primitives.size();
    j.raw(",\"scene\":0,\"scenes\":[{");
    if (children > 0) j.raw("\"nodes\":[0]");
    if (s.has_background) {
        j.raw(children > 0 ? ",\"extras\":{\"background\":" : "\"extras\":{\"background\":");
        j.numbers(s.background, 3);
        j.raw("}");
    }
    j.raw("}]");
    if (children > 0) {
        j.raw(",\"nodes\":[{\"children\":[");
        for (std::size_t k = 1; k <= children; ++k) {
            if (k > 1) j.raw(",");
            j.integer(k);
        }
        j.raw("]");
        if (s.has_view) {
            // The shortest turn of up onto +y; half a turn about x for -y.
            Vec4 up = s.view.up;
            double q[4] = {-up.z, 0.0, up.x, 1.0 + up.y};
            if (up.y < -1.0 + 1e-12) {
                q[0] = 1.0;
                q[1] = q[2] = q[3] = 0.0;
            }
            const double length =
                std::sqrt((q[0] * q[0] + q[1] * q[1]) + (q[2] * q[2] + q[3] * q[3]));
            if (!(q[0] == 0.0 && q[2] == 0.0)) {
                j.raw(",\"rotation\":[");
                for (int k = 0; k < 4; ++k) {
                    if (k > 0) j.raw(",");
                    j.number(q[k] / length);
                }
                j.raw("]");
            }
        }
        j.raw("}");
        if (s.has_view) {
            j.raw(",{\"camera\":0,\"translation\":");
            j.numbers(s.view.translation, 3);
            j.raw(",\"rotation\":[");
            for (int k = 0; k < 4; ++k) {
                if (k > 0) j.raw(",");
                j.number(s.view.rotation[k]);
            }
            j.raw("]}");
        }
        for (std::size_t k = 0; k < s.lights.size(); ++k) {
            j.raw(",{\"translation\":");
            j.numbers(s.lights[k].position, 3);
            j.raw(",\"extensions\":{\"KHR_lights_punctual\":{\"light\":");
            j.integer(k);
            j.raw("}}}");
        }
        for (std::size_t k = 0; k < s.primitives.size(); ++k) {
            j.raw(",{\"mesh\":");
            j.integer(k);
            j.raw("}");
        }
        j.raw("]");
    }
    if (s.has_view) {
        j.raw(",\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":");
        j.number(s.view.yfov);
        j.raw(",\"aspectRatio\":");
        j.number(s.view.aspect);
        j.raw(",\"znear\":");
        j.number(s.view.znear);
        j.raw("}}]");
    }
    if (!s.materials.empty()) {
        j.raw(",\"materials\":[");
        for (std::size_t k = 0; k < s.materials.size(); ++k) {
            if (k > 0) j.raw(",");
            material_json(j, s.materials[k]);
        }
        j.raw("]");
    }
    if (!s.primitives.empty()) {
        // Accessors 3k, 3k + 1, 3k + 2: mesh k's positions, normals and
        // indices.
        j.raw(",\"meshes\":[");
        for (std::size_t k = 0; k < s.primitives.size(); ++k) {
            if (k > 0) j.raw(",");
            j.raw("{\"primitives\":[{\"attributes\":{\"POSITION\":");
            j.integer(3 * k);
            j.raw(",\"NORMAL\":");
            j.integer(3 * k + 1);
            j.raw("},\"indices\":");
            j.integer(3 * k + 2);
            j.raw(",\"material\":");
            j.integer(s.primitives[k].material);
            j.raw("}]}");
        }
        j.raw("],\"accessors\":[");
        for (std::size_t k = 0; k < s.primitives.size(); ++k) {
            const Primitive& p = s.primitives[k];
            if (k > 0) j.raw(",");
            j.raw("{\"bufferView\":0,\"byteOffset\":");
            j.integer(p.first_corner * corner_bytes);
            j.raw(",\"componentType\":5126,\"count\":");
            j.integer(p.corner_count);
            j.raw(",\"type\":\"VEC3\",\"min\":");
            j.numbers(p.min, 3);
            j.raw(",\"max\":");
            j.numbers(p.max, 3);
            j.raw("},{\"bufferView\":0,\"byteOffset\":");
            j.integer(p.first_corner * corner_bytes + 12);
            j.raw(",\"componentType\":5126,\"count\":");
            j.integer(p.corner_count);
            j.raw(",\"type\":\"VEC3\"},{\"bufferView\":1,\"byteOffset\":");
            j.integer(p.first_index * index_bytes);
            j.raw(",\"componentType\":5125,\"count\":");
            j.integer(p.index_count);
            j.raw(",\"type\":\"SCALAR\"}");
        }
        j.raw("],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":");
        j.integer(s.corners.bytes());
        j.raw(",\"byteStride\":24,\"target\":34962},{\"buffer\":0,\"byteOffset\":");
        j.integer(s.corners.bytes());
        j.raw(",\"byteLength\":");
        j.integer(s.indices.bytes());
        j.raw(",\"target\":34963}],\"buffers\":[{\"byteLength\":");
        j.integer(s.corners.bytes() + s.indices.bytes());
        j.raw("}]");
    }
    j.raw("}");
    return std::move(j.text);
}

void put_u32(Output& out, std::uint64_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    out.append(bytes, 4);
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

// The camera looks down its node's -z with +y up: the rotation whose
// columns are right, up and back.  An up along the line of sight (or of
// length zero) gives no right; +y, or +z when looking along y, stands in
// for it then.  An eye on the point it looks at keeps glTF's default view.
View camera_view(const Camera& c) {
    View v{};
    put_position(v.translation, c.from);
    v.yfov = (c.angle * vecmath::pi) / 180.0;
    // The float nearest an angle just short of 180 degrees may be pi itself,
    // which glTF's view does not take.
    if (static_cast<float>(v.yfov) >= vecmath::pi)
        v.yfov = std::nextafter(static_cast<float>(vecmath::pi), 0.0f);
    v.aspect = c.aspect;
    v.znear = c.hither;
    Vec4 up = c.up;
    const bool has_up = vec_normalize(&up) > 0.0;
    Vec4 f = vec_difference(c.at, c.from);
    if (vec_normalize(&f) == 0.0) {
        v.rotation[3] = 1.0;
        v.up = has_up ? up : direction(0.0, 1.0, 0.0);
        return v;
    }
    Vec4 r = vec_cross(f, up);
    if (!(vec_normalize(&r) > 1e-9)) {
        r = vec_cross(f,
                      std::fabs(f.y) < 0.9 ? direction(0.0, 1.0, 0.0) : direction(0.0, 0.0, 1.0));
        vec_normalize(&r);
    }
    const Vec4 u = vec_cross(r, f);
    const double R[3][3] = {{r.x, u.x, -f.x}, {r.y, u.y, -f.y}, {r.z, u.z, -f.z}};
    rotation_quaternion(R, v.rotation);
    v.up = has_up ? up : u;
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

// ---- The format ------------------------------------------------------------

class Glb final : public Format {
public:
    static constexpr FormatDescription description{
        SceneFormat::glb, "glb",
        native::polygon | native::patch | native::mesh | native::named_surfaces, nullptr};
    Glb() : Format(description) {}

    bool writes_text() const override { return false; }

    std::unique_ptr<FormatState> open_scene() const override {
        return std::unique_ptr<FormatState>(new Scene);
    }

    // The last viewpoint is the camera.
    void viewpoint(Output& out, Camera& c) const override {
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
        Scene& s = scene(out);
        s.view = camera_view(c);
        s.has_view = true;
    }
    // glTF's point lights fall off with the square of the distance, the
    // other formats' not at all: intensity i is i pi d^2 candela, d the
    // distance to the point the camera looks at (1 for a light there), so
    // that a white diffuse surface facing the light at that point is as
    // bright as the other formats make it.
    void light(Output& out, const Light& l) const override {
        const Vec4 at = out.look_at();
        const double dx = l.x - at.x, dy = l.y - at.y, dz = l.z - at.z;
        const double squared = (dx * dx + dy * dy) + dz * dz;
        const double intensity = light_intensity(l);
        const double candela =
            (intensity > 0.0 ? intensity : 0.0) * vecmath::pi * (squared != 0.0 ? squared : 1.0);
        if (!finite_float(l.x) || !finite_float(l.y) || !finite_float(l.z) ||
            !std::isfinite(l.intensity) || !finite_float(candela))
            out.fail("glb: the light has a number that is not finite as a 32-bit float\n");
        Scene& s = scene(out);
        try {
            s.lights.push_back(PointLight{
                {static_cast<float>(l.x), static_cast<float>(l.y), static_cast<float>(l.z)},
                static_cast<float>(candela)});
        } catch (const std::bad_alloc&) {
            out_of_memory(out);
        }
    }
    // glTF has no background: it is the scene's extras.background, which
    // examples/gltf/view.html paints.
    void background(Output& out, const Vec4& c) const override {
        if (!finite_point(c)) out.fail("glb: the background colour is not finite\n");
        Scene& s = scene(out);
        s.background[0] = linear_colour(c.x);
        s.background[1] = linear_colour(c.y);
        s.background[2] = linear_colour(c.z);
        s.has_background = true;
    }
    void surface(Output& out, const Surface& s) const override {
        const double values[] = {s.color.x,      s.color.y,    s.color.z,  s.ambient,
                                 s.diffuse,      s.reflection, s.specular, s.highlight_angle,
                                 s.transmission, s.ior};
        for (const double v : values)
            if (!std::isfinite(v)) out.fail("glb: the surface has a number that is not finite\n");
        // The others are held to [0, 1].
        if (!finite_float(s.ior))
            out.fail("glb: the surface's ior %g is not finite as a 32-bit float\n", s.ior);
        Scene& state = scene(out);
        try {
            state.materials.push_back(surface_material(s));
        } catch (const std::bad_alloc&) {
            out_of_memory(out);
        }
        // The new material may take a name looked up before.
        state.last_material = -1;
    }
    // Flat: every corner gets the polygon's normal (Newell's, of the whole
    // outline), or each triangle of the fan its own where the outline
    // encloses no area.
    void polygon(Output& out, const Corners& corners) const override {
        Scene& s = scene(out);
        const int n = corners.size();
        try {
            s.polygon_corners.clear();
            for (const Vec4& corner : corners) s.polygon_corners.push_back(corner);
            s.polygon_normals.resize(static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            out_of_memory(out);
        }
        const Vec4* v = s.polygon_corners.data();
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
        for (Vec4& k : s.polygon_normals) k = normal;
        add_fan(out, s, n, v, s.polygon_normals.data());
    }
    // Three or more corners as a fan; fewer write nothing.
    void patch(Output& out, int n, const Vec4* vertices, const Vec4* normals) const override {
        if (n < 3) return;
        for (int k = 0; k < n; ++k) {
            if (!finite_point(vertices[k]))
                out.fail("glb: a corner of the patch is not finite as a 32-bit float\n");
            if (!finite_direction(normals[k]))
                out.fail("glb: a normal of the patch is not finite\n");
        }
        add_fan(out, scene(out), n, vertices, normals);
    }
    void mesh(Output& out, const Mesh& m) const override {
        const std::size_t count = m.positions.size();
        if (m.normals.size() != count)
            out.fail("glb: a mesh of %d corners with %d normals\n", static_cast<long long>(count),
                     static_cast<long long>(m.normals.size()));
        for (std::size_t k = 0; k < count; ++k) {
            const auto& p = m.positions[k];
            const auto& n = m.normals[k];
            if (!finite_float(p[0]) || !finite_float(p[1]) || !finite_float(p[2]))
                out.fail("glb: a corner of the mesh is not finite as a 32-bit float\n");
            if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]))
                out.fail("glb: a normal of the mesh is not finite\n");
        }
        for (const auto& t : m.triangles)
            for (const std::uint32_t k : t)
                if (k >= count)
                    out.fail("glb: a triangle of the mesh refers to corner %d of %d\n",
                             static_cast<long long>(k), static_cast<long long>(count));
        if (m.triangles.empty()) return;
        Scene& s = scene(out);
        make_room(out, s, count, 3 * static_cast<std::uint64_t>(m.triangles.size()));
        // A corner whose normal has no direction takes the sum of its
        // triangles' faces.
        std::vector<Vec4> face_sums;
        try {
            for (std::size_t k = 0; k < count; ++k) {
                const auto& n = m.normals[k];
                if (!(((n[0] * n[0] + n[1] * n[1]) + n[2] * n[2]) > 0.0)) {
                    face_sums.assign(count, Vec4{0.0, 0.0, 0.0, 0.0});
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            out_of_memory(out);
        }
        if (!face_sums.empty()) {
            for (const auto& t : m.triangles) {
                float a[3], b[3], c[3];
                for (int k = 0; k < 3; ++k) {
                    a[k] = static_cast<float>(m.positions[t[0]][k]);
                    b[k] = static_cast<float>(m.positions[t[1]][k]);
                    c[k] = static_cast<float>(m.positions[t[2]][k]);
                }
                const Vec4 f = facing(a, b, c);
                for (const std::uint32_t k : t) face_sums[k] = vec_sum(face_sums[k], f);
            }
        }
        Primitive& p = open_primitive(out, s, current_material(out, s), false);
        for (std::size_t k = 0; k < count; ++k) {
            Corner c;
            const auto& position = m.positions[k];
            const auto& n = m.normals[k];
            for (int i = 0; i < 3; ++i) c.position[i] = static_cast<float>(position[i]);
            if (!put_normal(c.normal, direction(n[0], n[1], n[2])) &&
                (face_sums.empty() || !put_normal(c.normal, face_sums[k]))) {
                // Only in triangles of no area, which are left out.
                c.normal[0] = c.normal[1] = 0.0f;
                c.normal[2] = 1.0f;
            }
            store_corner(s, p, c);
        }
        for (const auto& t : m.triangles) {
            const Corner& a = s.corners[p.first_corner + t[0]];
            const Corner& b = s.corners[p.first_corner + t[1]];
            const Corner& c = s.corners[p.first_corner + t[2]];
            const Vec4 f = facing(a.position, b.position, c.position);
            if (no_area(f)) continue;
            const bool reversed = dot(f, normal_sum(a, b, c)) < 0.0;
            s.indices.push_back(t[0]);
            s.indices.push_back(reversed ? t[2] : t[1]);
            s.indices.push_back(reversed ? t[1] : t[2]);
            p.index_count += 3;
        }
        close_run(s);
    }

    // The whole file.  Everything that can refuse it is checked before its
    // first byte goes out; a write error is reported after the last.
    void finish(Output& out) const override {
        Scene& s = scene(out);
        if (s.written) return;
        close_run(s);
        std::string json;
        try {
            json = scene_json(s);
            json.append((4 - json.size() % 4) % 4, ' ');
        } catch (const std::bad_alloc&) {
            out_of_memory(out);
        }
        const std::uint64_t bin = s.corners.bytes() + s.indices.bytes();
        const std::uint64_t total = 12 + 8 + json.size() + (bin > 0 ? 8 + bin : 0);
        if (total > s.limit)
            out.fail(
                "glb: the scene would pass the size limit of %d bytes (a .glb states its lengths "
                "in 32 bits)\n",
                static_cast<long long>(s.limit));
        s.written = true;
        out.append("glTF", 4);
        put_u32(out, 2);
        put_u32(out, total);
        put_u32(out, json.size());
        out.append("JSON", 4);
        out.append(json.data(), json.size());
        if (bin > 0) {
            put_u32(out, bin);
            out.append("BIN\0", 4);
            s.corners.for_each_block([&out](const Corner* data, std::size_t count) {
                out.append(reinterpret_cast<const char*>(data), count * sizeof(Corner));
            });
            s.indices.for_each_block([&out](const std::uint32_t* data, std::size_t count) {
                out.append(reinterpret_cast<const char*>(data), count * sizeof(std::uint32_t));
            });
        }
        // Whether it all arrived is the writer's to report, as for any
        // statement's text.
    }
};

}  // namespace

const Format& glb_format() { return format_instance<Glb>(); }

}  // namespace scenelib
