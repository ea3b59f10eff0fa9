// SceneWriter: the library's writer on a context of its own, its faults
// thrown as SceneErrors before any text of the call is written.
#include "scenelib/scene_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "scenelib/internal/atomic_file.h"
#include "scenelib/internal/checks.h"
#include "scenelib/internal/writer.h"
#include "scenelib/mesh.h"

namespace scenelib {

namespace {

// The largest std::int16_t, the type in which the context keeps both mesh steps, so the casts in
// set_mesh_resolution lose nothing.
constexpr int most_mesh_steps = 32767;

std::int16_t known_code(const char* call, SceneFormat format) {
    const int code = static_cast<int>(format);
    if (find_format(code) == nullptr) {
        throw SceneError(std::string(call) + ": format code " + std::to_string(code) +
                         " is not a format's");
    }
    return static_cast<std::int16_t>(code);
}

// Counts and arrays are checked before anything is written.
void check_corners(const char* call, int count, const Vec4* vertices, const Vec4* normals) {
    if (count < 0)
        throw SceneError(std::string(call) + ": vertex_count " + std::to_string(count) +
                         " is negative");
    const char* missing = vertices == nullptr ? "vertices" : normals == nullptr ? "normals" : "";
    if (count > 0 && *missing != '\0') {
        throw SceneError(std::string(call) + ": " + missing + " is null for a vertex_count of " +
                         std::to_string(count));
    }
}

std::string system_reason(int error) { return std::strerror(error); }

// A path writer's file: its stream over the file that AtomicFile makes.
struct OpenedFile {
    std::FILE* stream = nullptr;
    std::unique_ptr<AtomicFile> file;
};

[[noreturn]] void cannot_write(const std::filesystem::path& path, int error) {
    throw SceneError("cannot write " + path.string() + ": " + system_reason(error), error,
                     path.string());
}

// The temporary file is what was refused, and its folder is what the
// caller has to mend (a read-only folder refuses it even beside a
// writable file): both are named, and the folder is the error's path.
[[noreturn]] void cannot_make_temporary(const std::filesystem::path& path, int error) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    throw SceneError("cannot write " + path.string() + ": its temporary file cannot be made in " +
                         folder.string() + ": " + system_reason(error),
                     error, folder.string());
}

OpenedFile open_for(const std::filesystem::path& path) {
    OpenedFile opened;
    opened.file = std::make_unique<AtomicFile>(path.string());
    if (opened.file->fd() < 0) {
        if (opened.file->in_place()) cannot_write(path, opened.file->error());
        cannot_make_temporary(path, opened.file->error());
    }
    opened.stream = ::fdopen(opened.file->fd(), "w");
    if (opened.stream == nullptr) {
        const int error = errno;
        ::close(opened.file->fd());
        cannot_write(path, error);
    }
    return opened;
}

}  // namespace

struct SceneWriter::State {
    State(std::FILE* stream, std::int16_t code)
        : context{stream, nullptr, 0, code, 4, 4},
          writer(context, SceneDispatcher::Names::current_only) {
        writer.check_meshes(true);
    }
    State(OpenedFile opened, const std::filesystem::path& target, std::int16_t code)
        : State(opened.stream, code) {
        owned = opened.stream;
        file = std::move(opened.file);
        context.file = file.get();
        path = target;
    }
    ~State() { abandon(); }

    // The second stream of a format whose scene is two files, and the name
    // the first refers to it by.
    void set_companion(std::FILE* stream, std::string name) {
        companion_name = std::move(name);
        context.companion = stream;
        context.companion_name = companion_name.c_str();
    }
    // A path writer's file for the materials, made as the scene's is.
    void open_companion(const std::filesystem::path& target) {
        OpenedFile opened = open_for(target);
        companion_owned = opened.stream;
        companion_file = std::move(opened.file);
        set_companion(opened.stream, target.filename().string());
    }
    // A path writer's file closed and put in place.
    void put_in_place(std::FILE*& stream, AtomicFile& atomic) {
        if (stream == nullptr) return;
        std::FILE* closing = stream;
        stream = nullptr;
        errno = 0;
        if (std::fclose(closing) != 0) fail_write(errno != 0 ? errno : EIO);
        if (const int error = atomic.commit()) fail_write(error);
    }

    // What a failed write is called in its message.
    std::string target() const { return path.empty() ? "the scene" : path.string(); }
    // The first failure of the stream, once it is known; thrown again by
    // every call after it.
    [[noreturn]] void fail_write(int error) {
        write_error = error;
        abandon();
        throw SceneError("writing " + target() + " failed: " + system_reason(error), error,
                         path.string());
    }
    // A path writer's file closed and its temporary file removed: nothing
    // at the path changes.
    void abandon() {
        if (owned != nullptr) std::fclose(owned);
        owned = nullptr;
        if (file) file->discard();
        if (companion_owned != nullptr) std::fclose(companion_owned);
        companion_owned = nullptr;
        if (companion_file) companion_file->discard();
        context.companion = nullptr;
    }

    OutputContext context;
    SceneDispatcher writer;
    bool finished = false;
    bool finish_called = false;  // finish() ran, and reported what it met
    int write_error = 0;
    std::FILE* owned = nullptr;  // a path writer's file
    std::unique_ptr<AtomicFile> file;
    std::filesystem::path path;
    // The second stream (OBJ's materials) and, for a path writer, its file.
    std::string companion_name;
    std::FILE* companion_owned = nullptr;
    std::unique_ptr<AtomicFile> companion_file;
    // How many exceptions were in flight when the writer was made: more at
    // its destruction means one is unwinding past it.
    int uncaught = std::uncaught_exceptions();
};

SceneWriter::SceneWriter(std::FILE* stream, SceneFormat format)
    : state_(std::make_unique<State>(stream, known_code("SceneWriter", format))) {}

SceneWriter::SceneWriter(std::FILE* stream, SceneFormat format, std::FILE* materials,
                         const std::string& materials_name)
    : SceneWriter(stream, format) {
    for (const char c : materials_name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw SceneError("SceneWriter: the materials' name \"" + materials_name +
                             "\" has a control character, which mtllib cannot carry");
    }
    state_->set_companion(materials, materials_name);
}

SceneWriter::SceneWriter(const std::filesystem::path& path, SceneFormat format) {
    const std::int16_t code = known_code("SceneWriter", format);
    state_ = std::make_unique<State>(open_for(path), path, code);
    // OBJ's materials beside a regular file (not beside a device or a pipe).
    if (format == SceneFormat::obj && !state_->file->temporary().empty()) {
        std::filesystem::path materials = path;
        materials.replace_extension(".mtl");
        state_->open_companion(materials);
    }
}

SceneWriter::~SceneWriter() {
    // An exception unwinding past the writer means the scene is not whole:
    // the State then removes a path writer's temporary file.  A fault that
    // a call or finish() has reported already is not told twice.
    if (!state_ || state_->finished || state_->finish_called || state_->write_error != 0 ||
        std::uncaught_exceptions() > state_->uncaught)
        return;
    try {
        finish();
    } catch (const SceneError& error) {
        // A destructor cannot throw, and a scene lost without a word is
        // worse than a line on standard error.
        std::fprintf(stderr, "~SceneWriter: %s\n", error.what());
    }
}

void SceneWriter::abandon() {
    state_->abandon();
    state_->finished = true;
}
SceneWriter::SceneWriter(SceneWriter&&) noexcept = default;
SceneWriter& SceneWriter::operator=(SceneWriter&&) noexcept = default;

// One call: its text goes to the stream when it is done, none of it when
// it fails.
void SceneWriter::refuse_after_finish(const char* call) const {
    if (state_->finished)
        throw SceneError(std::string(call) +
                         ": the scene is finished: no call may follow finish()");
}

template <class Call>
void SceneWriter::run(const char* name, Call&& call) {
    refuse_after_finish(name);
    if (state_->write_error != 0) state_->fail_write(state_->write_error);
    state_->writer.run(call, [](const Failure& failure) {
        const char* message = failure.message();
        std::size_t length = std::strlen(message);
        if (length > 0 && message[length - 1] == '\n') --length;
        throw SceneError(std::string(message, length));
    });
    const int error = state_->writer.out().write_error();
    if (error != 0) state_->fail_write(error);
}

SceneFormat SceneWriter::format() const { return static_cast<SceneFormat>(state_->context.format); }

namespace {

// Why the format cannot carry the caller's current surface name, or "".
std::string name_fault(std::int16_t code, const std::string& name) {
    // No name means no reference to a surface, which suits every format, so the format is not
    // asked.
    if (name.empty()) return "";
    return find_format(code)->surface_name_fault(name);
}

}  // namespace

void SceneWriter::set_format(SceneFormat format) {
    refuse_after_finish("set_format");
    const std::int16_t code = known_code("set_format", format);
    const std::string fault = name_fault(code, state_->writer.own_surface_name());
    if (!fault.empty()) {
        throw SceneError(std::string("set_format: ") + find_format(code)->name() +
                         " cannot carry the current surface name: " + fault);
    }
    // The scene so far is the old format's to end (glb writes its file
    // here), as a call of its own: a failing call in the new format must
    // not take it along.
    if (code != state_->context.format) run("set_format", [](SceneDispatcher& w) { w.finish(); });
    state_->context.format = code;
}

void SceneWriter::set_surface_name(std::string name) {
    refuse_after_finish("set_surface_name");
    const std::string fault = name_fault(state_->context.format, name);
    if (!fault.empty()) {
        throw SceneError(std::string("set_surface_name: ") +
                         find_format(state_->context.format)->name() +
                         " cannot carry it: " + fault);
    }
    state_->writer.set_own_surface_name(std::move(name));
}

const std::string& SceneWriter::surface_name() const { return state_->writer.own_surface_name(); }

void SceneWriter::set_mesh_resolution(int u, int v) {
    refuse_after_finish("set_mesh_resolution");
    for (const auto& [name, steps] : {std::pair{"u", u}, std::pair{"v", v}}) {
        if (steps < 1 || steps > most_mesh_steps) {
            throw SceneError(std::string("set_mesh_resolution: ") + name + " " +
                             std::to_string(steps) + " is not from 1 to " +
                             std::to_string(most_mesh_steps));
        }
    }
    state_->context.mesh_u = static_cast<std::int16_t>(u);
    state_->context.mesh_v = static_cast<std::int16_t>(v);
}

int SceneWriter::mesh_u() const { return state_->context.mesh_u; }
int SceneWriter::mesh_v() const { return state_->context.mesh_v; }

Vec4 SceneWriter::viewpoint(const Vec4& from, const Vec4& at, const Vec4& up, double angle,
                            double aspect, double hither, int x_res, int y_res) {
    check_viewpoint(from, at, up, angle, aspect, hither, x_res, y_res);
    Vec4 written = up;
    run("viewpoint", [&](SceneDispatcher& w) {
        written = w.viewpoint({from, at, up, angle, aspect, hither, x_res, y_res});
    });
    return written;
}

void SceneWriter::light(const Light& light) {
    // A negative intensity is kept: some renderers take it for a light
    // that darkens.
    Checks("light").usable("position", Vec4{light.x, light.y, light.z, 1.0});
    Checks("light").usable("intensity", light.intensity);
    run("light", [&](SceneDispatcher& w) { w.light(light); });
}

void SceneWriter::background(const Vec4& color) {
    Checks("background").usable("color", color);
    run("background", [&](SceneDispatcher& w) { w.background(color); });
}

std::string SceneWriter::surface(const Vec4& color, double ambient, double diffuse,
                                 double reflection, double specular, double highlight_angle,
                                 double transmission, double ior) {
    check_surface(color, ambient, diffuse, reflection, specular, highlight_angle, transmission,
                  ior);
    run("surface", [&](SceneDispatcher& w) {
        w.surface(color, ambient, diffuse, reflection, specular, highlight_angle, transmission,
                  ior);
    });
    return surface_name();
}

void SceneWriter::polygon(int vertex_count, const Vec4* vertices) {
    check_corners("polygon", vertex_count, vertices, vertices);
    for (int k = 0; k < vertex_count; ++k) Checks("polygon").usable("vertex", vertices[k]);
    run("polygon", [&](SceneDispatcher& w) { w.polygon(vertex_count, vertices); });
}

void SceneWriter::polygon(const std::vector<Vec4>& vertices) {
    polygon(static_cast<int>(vertices.size()), vertices.data());
}

void SceneWriter::patch(int vertex_count, const Vec4* vertices, const Vec4* normals) {
    check_corners("patch", vertex_count, vertices, normals);
    for (int k = 0; k < vertex_count; ++k)
        Checks("patch").usable("vertex", vertices[k]).usable("normal", normals[k]);
    run("patch", [&](SceneDispatcher& w) { w.patch(vertex_count, vertices, normals); });
}

void SceneWriter::patch(const std::vector<Vec4>& vertices, const std::vector<Vec4>& normals) {
    if (vertices.size() != normals.size()) {
        throw SceneError("patch: " + std::to_string(normals.size()) + " normals for " +
                         std::to_string(vertices.size()) + " vertices");
    }
    patch(static_cast<int>(vertices.size()), vertices.data(), normals.data());
}

void SceneWriter::cone(const Vec4& base, const Vec4& apex, bool approximate) {
    check_cone("cone", base, apex);
    Vec4 written_base = base, written_apex = apex;
    run("cone", [&](SceneDispatcher& w) { w.cone(written_base, written_apex, approximate); });
}

void SceneWriter::cone_mesh(const Vec4& base, const Vec4& apex) {
    check_cone("cone_mesh", base, apex);
    run("cone_mesh", [&](SceneDispatcher& w) { w.cone_mesh(base, apex); });
}

void SceneWriter::box(const Vec4& corner1, const Vec4& corner2) {
    Checks("box").usable("corner1", corner1).usable("corner2", corner2);
    run("box", [&](SceneDispatcher& w) { w.box(corner1, corner2); });
}

void SceneWriter::sphere(const Vec4& sphere, bool approximate) {
    check_sphere("sphere", sphere);
    run("sphere", [&](SceneDispatcher& w) { w.sphere(sphere, approximate); });
}

void SceneWriter::sphere_mesh(const Vec4& sphere) {
    check_sphere("sphere_mesh", sphere);
    run("sphere_mesh", [&](SceneDispatcher& w) { w.sphere_mesh(sphere); });
}

void SceneWriter::torus(const Vec4& center, const Vec4& normal, double major_radius,
                        double minor_radius, bool approximate) {
    check_torus("torus", center, normal, major_radius, minor_radius);
    Vec4 axis = normal;
    run("torus", [&](SceneDispatcher& w) {
        w.torus(center, axis, major_radius, minor_radius, approximate);
    });
}

void SceneWriter::torus_mesh(const Vec4& center, const Vec4& normal, double major_radius,
                             double minor_radius) {
    check_torus("torus_mesh", center, normal, major_radius, minor_radius);
    Vec4 axis = normal;
    run("torus_mesh",
        [&](SceneDispatcher& w) { w.torus_mesh(center, axis, major_radius, minor_radius); });
}

void SceneWriter::superquadric(const Vec4& center, double radius_x, double radius_y,
                               double radius_z, double lat_exponent, double lon_exponent) {
    check_superquadric("superquadric", center, radius_x, radius_y, radius_z, lat_exponent,
                       lon_exponent);
    run("superquadric", [&](SceneDispatcher& w) {
        w.superquadric(center, radius_x, radius_y, radius_z, lat_exponent, lon_exponent);
    });
}

void SceneWriter::mesh(const Mesh& mesh) {
    check_mesh(mesh);
    run("mesh", [&](SceneDispatcher& w) { w.mesh(mesh); });
}

void SceneWriter::finish() {
    if (!state_->finished) state_->finish_called = true;
    run("finish", [](SceneDispatcher& w) { w.finish(); });
    State& state = *state_;
    std::FILE* stream = state.writer.out().stream();
    errno = 0;
    if (std::fflush(stream) != 0 || std::ferror(stream)) state.fail_write(errno != 0 ? errno : EIO);
    if (std::FILE* companion = state.context.companion) {
        errno = 0;
        if (std::fflush(companion) != 0 || std::ferror(companion))
            state.fail_write(errno != 0 ? errno : EIO);
    }
    // The materials first: the scene that names them is put in place last.
    if (state.companion_owned != nullptr) {
        state.context.companion = nullptr;
        state.put_in_place(state.companion_owned, *state.companion_file);
    }
    if (state.owned != nullptr) state.put_in_place(state.owned, *state.file);
    state.finished = true;
}

bool SceneWriter::finished() const { return state_->finished; }

}  // namespace scenelib
