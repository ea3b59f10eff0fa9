// The Python module scenelib: scenelib::SceneWriter for Python scripts.
//
// A Python SceneWriter owns its stream: an in-memory one (text() returns
// what has been written, data() its bytes; a binary format's only after
// close()) or a file at a path, which close() or the end of a with block
// puts in place.  close() ends the scene (finish()), where glb writes its
// whole file.  Vectors are any sequence of three numbers;
// the radii and the intensity that the C++ records keep in their fourth place
// are keywords of their own.  Every argument is converted before the C++
// call, so a bad argument, like a SceneError, leaves the text as it was.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "python/formats.h"
#include "python/meshes.h"
#include "scenelib/scenelib.h"

namespace py = pybind11;
using scenelib::SceneError;
using scenelib::SceneFormat;
using scenelib::Vec4;

namespace {

// Arguments the bound functions convert themselves, so that a bad one is
// named in its message; type_name is what help() shows for them.
struct VectorArg {
    static constexpr auto type_name = py::detail::const_name("Sequence[float]");
    py::object value;
};
struct PointsArg {
    static constexpr auto type_name = py::detail::const_name("Sequence[Sequence[float]]");
    py::object value;
};
struct FormatArg {
    static constexpr auto type_name = py::detail::const_name("str | SceneFormat");
    py::object value;
};

}  // namespace

namespace pybind11::detail {

template <class Arg>
struct deferred_argument_caster {
    PYBIND11_TYPE_CASTER(Arg, Arg::type_name);
    bool load(handle source, bool) {
        value.value = reinterpret_borrow<object>(source);
        return true;
    }
    static handle cast(const Arg& arg, return_value_policy, handle) { return arg.value.inc_ref(); }
};
template <>
struct type_caster<VectorArg> : deferred_argument_caster<VectorArg> {};
template <>
struct type_caster<PointsArg> : deferred_argument_caster<PointsArg> {};
template <>
struct type_caster<FormatArg> : deferred_argument_caster<FormatArg> {};

}  // namespace pybind11::detail

namespace {

// Points carry w = 1 and directions and colours w = 0, as in the C++
// records; where w is a radius or an intensity the caller's keyword fills it.
constexpr double point_w = 1.0;
constexpr double direction_w = 0.0;

std::string type_name_of(const py::handle& value) {
    return py::str(py::type::handle_of(value).attr("__name__"));
}

Vec4 to_vec4(const py::handle& value, const std::string& name, double w) {
    PyObject* object = value.ptr();
    if (PyUnicode_Check(object) || PyBytes_Check(object) || !PySequence_Check(object))
        throw py::type_error(name + " must be a sequence of 3 numbers, not " + type_name_of(value));
    const Py_ssize_t size = PySequence_Size(object);
    if (size < 0) throw py::error_already_set();
    if (size != 3)
        throw py::value_error(name + " must have 3 numbers, not " + std::to_string(size));
    double xyz[3];
    for (Py_ssize_t i = 0; i < 3; ++i) {
        const py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(object, i));
        if (!item) throw py::error_already_set();
        xyz[i] = PyFloat_AsDouble(item.ptr());
        if (xyz[i] == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            throw py::type_error(name + "[" + std::to_string(i) + "] must be a number, not " +
                                 type_name_of(item));
        }
    }
    return {xyz[0], xyz[1], xyz[2], w};
}

Vec4 point(const VectorArg& arg, const char* name, double w = point_w) {
    return to_vec4(arg.value, name, w);
}

Vec4 direction(const VectorArg& arg, const char* name) {
    return to_vec4(arg.value, name, direction_w);
}

std::vector<Vec4> to_vec4s(const PointsArg& arg, const char* name, double w) {
    PyObject* object = arg.value.ptr();
    if (PyUnicode_Check(object) || PyBytes_Check(object) || !PySequence_Check(object))
        throw py::type_error(std::string(name) + " must be a sequence of points, not " +
                             type_name_of(arg.value));
    const Py_ssize_t size = PySequence_Size(object);
    if (size < 0) throw py::error_already_set();
    std::vector<Vec4> points;
    points.reserve(static_cast<std::size_t>(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
        const py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(object, i));
        if (!item) throw py::error_already_set();
        points.push_back(to_vec4(item, std::string(name) + "[" + std::to_string(i) + "]", w));
    }
    return points;
}

py::tuple to_tuple(const Vec4& v) { return py::make_tuple(v.x, v.y, v.z); }

std::string joined_format_names() {
    std::string names;
    for (int code = 0; code < scenelib::format_count(); ++code) {
        if (code > 0) names += ' ';
        names += scenelib::format_name(static_cast<SceneFormat>(code));
    }
    return names;
}

SceneFormat to_format(const FormatArg& arg) {
    const py::object& value = arg.value;
    if (py::isinstance<py::str>(value)) {
        const std::string name = value.cast<std::string>();
        SceneFormat format;
        if (name.find('\0') != std::string::npos ||
            !scenelib::format_from_name(name.c_str(), &format))
            throw SceneError("unknown format " + std::string(py::repr(value)) +
                             "; the formats are " + joined_format_names());
        return format;
    }
    if (py::isinstance<SceneFormat>(value)) return value.cast<SceneFormat>();
    throw py::type_error("format must be a format name or a SceneFormat, not " +
                         type_name_of(value));
}

// The formats whose scene is bytes rather than text, written whole when
// the scene ends.
bool binary(SceneFormat format) { return !scenelib::format_writes_text(format); }

// The Python SceneWriter: a C++ writer to a path, or on an in-memory
// stream of its own.
class Writer {
public:
    Writer(const FormatArg& format_arg, std::optional<std::filesystem::path> path)
        : path_(std::move(path)) {
        // The format first: a bad name creates no file.
        const SceneFormat format = to_format(format_arg);
        if (path_) {
            writer_.emplace(*path_, format);
            return;
        }
        stream_ = open_memstream(&buffer_, &size_);
        if (stream_ == nullptr) throw std::bad_alloc();
        try {
            writer_.emplace(stream_, format);
        } catch (...) {
            discard();
            throw;
        }
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // A writer collected unclosed says so, as Python's own files do; a
    // writer to a path then leaves the file as it was.
    ~Writer() {
        if (!closed()) {
            const std::string message = "unclosed " + repr();
            if (PyErr_WarnEx(PyExc_ResourceWarning, message.c_str(), 1) != 0)
                PyErr_WriteUnraisable(nullptr);
        }
        discard();
    }

    scenelib::SceneWriter& writer() {
        if (!writer_) throw py::value_error("the SceneWriter is closed");
        return *writer_;
    }

    py::str text() {
        if (path_)
            throw py::value_error(
                "text() is for a SceneWriter without a path; this one writes to " +
                path_->string());
        if (binary(current_format()))
            throw py::value_error(std::string("text() is for the text formats: a ") +
                                  scenelib::format_name(current_format()) +
                                  " scene is bytes, which data() returns after close()");
        if (stream_ == nullptr) return py::str(text_);
        std::fflush(stream_);  // brings buffer_ and size_ up to date
        return py::str(buffer_, size_);
    }

    py::bytes data() {
        if (path_)
            throw py::value_error(
                "data() is for a SceneWriter without a path; this one writes to " +
                path_->string());
        if (stream_ == nullptr) return py::bytes(text_);
        if (binary(current_format()))
            throw py::value_error(std::string("a ") + scenelib::format_name(current_format()) +
                                  " scene is written whole when it ends: call data() after "
                                  "close()");
        std::fflush(stream_);
        return py::bytes(buffer_, size_);
    }

    // Finishes the scene: a writer to a path puts its file in place only
    // here.  A failure is raised after the writer is closed.
    void close() {
        if (closed()) return;
        closed_format_ = writer_->format();
        try {
            writer_->finish();
        } catch (...) {
            keep_text();
            discard();
            throw;
        }
        keep_text();
        discard();
    }

    // The end of a with block: the scene is finished, unless the block
    // raised, when a writer to a path leaves its file as it was.
    void exit(const py::object& exception_type) {
        if (exception_type.is_none()) {
            close();
            return;
        }
        if (closed()) return;
        closed_format_ = writer_->format();
        keep_text();
        discard();
    }

    bool closed() const { return !writer_; }

    std::string repr() const {
        const SceneFormat format = writer_ ? writer_->format() : closed_format_;
        std::string text = std::string("<scenelib.SceneWriter ") + scenelib::format_name(format);
        text += path_ ? " to " + std::string(py::repr(py::str(path_->string()))) : " in memory";
        return text + (closed() ? ", closed>" : ">");
    }
    const std::optional<std::filesystem::path>& path() const { return path_; }

private:
    SceneFormat current_format() const { return writer_ ? writer_->format() : closed_format_; }

    // An in-memory writer's text, kept for text() once it is closed.
    void keep_text() {
        if (stream_ == nullptr) return;
        std::fflush(stream_);
        text_.assign(buffer_, size_);
    }
    // Drops the C++ writer (which removes a path writer's unfinished file)
    // and the in-memory stream.
    void discard() {
        writer_.reset();
        if (stream_ != nullptr) std::fclose(stream_);
        stream_ = nullptr;
        std::free(buffer_);
        buffer_ = nullptr;
    }

    std::optional<std::filesystem::path> path_;
    std::FILE* stream_ = nullptr;  // an in-memory writer's, while it is open
    char* buffer_ = nullptr;       // open_memstream's, while it is open
    std::size_t size_ = 0;
    std::string text_;  // an in-memory writer's text once it is closed
    std::optional<scenelib::SceneWriter> writer_;
    SceneFormat closed_format_ = SceneFormat::none;  // for repr() once writer_ is gone
};

const char* const module_doc = R"(Ray-tracing scenes as text in every format scenelib writes.

    import scenelib
    with scenelib.SceneWriter("povray2", path="ball.pov") as scene:
        scene.viewpoint((0, -6, 2), (0, 0, 0), (0, 0, 1), 45, 4 / 3, 0.01, 320, 240)
        scene.light((-5, -8, 10))
        scene.surface((1, 0.2, 0.1), 0.2, 0.7, 0, 0.5, 5, 0, 1)
        scene.sphere((0, 0, 0), 1.5)

Vectors (points, directions, colours) are any sequence of three numbers:
tuples, lists, numpy arrays.  A call that cannot go on raises SceneError
(a ValueError) and writes nothing.
)";

const char* const writer_doc = R"(One scene in one format.

SceneWriter(format, *, path=None)

format: a format name (see format_names()) or a SceneFormat.
path:   None to collect the scene in memory (see text() and data()), or the
        file to write.  The scene goes to a temporary file beside it, which
        close() or the end of a with block puts in place; a with block that
        raises, or a writer collected unclosed (a ResourceWarning), leaves
        the file as it was.  A device or a pipe is written directly.

The surface counter starts at txt000 for each writer; the mesh resolution
is 4 by 4 until set_mesh_resolution changes it.
)";

}  // namespace

PYBIND11_MODULE(scenelib, m) {
    m.doc() = module_doc;
    py::register_exception<SceneError>(m, "SceneError", PyExc_ValueError).doc() =
        "A scene call that could not go on; its message says why.  It wrote nothing.";
    // A write that failed is the system's error: OSError with its errno
    // (ENOSPC for a full disk), from the call, close() or a with block.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const SceneError& error) {
            if (error.error_number() == 0) throw;
            // As Python's own files say it: the errno, its text and the file.
            const py::object os_error =
                error.path().empty()
                    ? py::reinterpret_borrow<py::object>(PyExc_OSError)(error.error_number(),
                                                                        error.what())
                    : py::reinterpret_borrow<py::object>(PyExc_OSError)(
                          error.error_number(), std::strerror(error.error_number()), error.path());
            PyErr_SetObject(PyExc_OSError, os_error.ptr());
        }
    });

    py::enum_<SceneFormat> formats(m, "SceneFormat", "The formats scenelib writes.");
    for (int code = 0; code < scenelib::format_count(); ++code) {
        const auto format = static_cast<SceneFormat>(code);
        formats.value(scenelib::format_name(format), format);
    }

    m.def(
        "format_names",
        [] {
            std::vector<std::string> names;
            for (int code = 0; code < scenelib::format_count(); ++code)
                names.emplace_back(scenelib::format_name(static_cast<SceneFormat>(code)));
            return names;
        },
        "The names of the formats, in the order of their codes.");

    scenelib_python::bind_formats(m);
    scenelib_python::bind_meshes(m);

    using py::arg;
    py::class_<Writer>(m, "SceneWriter", writer_doc)
        .def(py::init<const FormatArg&, std::optional<std::filesystem::path>>(), arg("format"),
             py::kw_only(), arg("path") = py::none())
        .def("text", &Writer::text,
             "The text written so far (also after close()); only for a writer without a path,\n"
             "in a text format (a glb scene is bytes: see data()).")
        .def("data", &Writer::data,
             "The bytes written so far (also after close()); only for a writer without a path.\n"
             "A glb scene is written whole when it ends: its bytes come after close().")
        .def("close", &Writer::close,
             "Finishes the scene (where glb writes its whole file) and closes the writer: a\n"
             "writer with a path puts its file in place only now (an OSError with the system's\n"
             "errno if the scene did not all arrive).  Closing again does nothing; any other\n"
             "call raises ValueError.")
        .def_property_readonly("closed", &Writer::closed, "True once close() has run.")
        .def_property_readonly("path", &Writer::path, "The file written, or None.")
        .def("__enter__", [](Writer& self) -> Writer& { return self; })
        .def("__exit__", [](Writer& self, const py::object& type, const py::object&,
                            const py::object&) { self.exit(type); })
        .def("__repr__", &Writer::repr)

        .def(
            "format", [](Writer& self) { return self.writer().format(); }, "The format written.")
        .def(
            "set_format",
            [](Writer& self, const FormatArg& format) {
                self.writer().set_format(to_format(format));
            },
            arg("format"), "Writes the calls after this one in format (a name or a SceneFormat).")
        .def(
            "surface_name", [](Writer& self) { return self.writer().surface_name(); },
            "The surface the next primitives refer to; \"\" for none.")
        .def(
            "set_surface_name",
            [](Writer& self, std::string name) { self.writer().set_surface_name(std::move(name)); },
            arg("name"),
            "Makes name (a surface defined in the scene by other means) the current surface;\n"
            "\"\" for none.")
        .def(
            "set_mesh_resolution",
            [](Writer& self, int u, int v) { self.writer().set_mesh_resolution(u, v); }, arg("u"),
            arg("v"),
            "How finely the meshes are cut: u around, v along (each 1 to 32767).\n"
            "A superquadric has 4u columns by 4v bands, a sphere 12uv triangles.")
        .def(
            "mesh_u", [](Writer& self) { return self.writer().mesh_u(); },
            "The mesh resolution around.")
        .def(
            "mesh_v", [](Writer& self) { return self.writer().mesh_v(); },
            "The mesh resolution along.")

        .def(
            "viewpoint",
            [](Writer& self, const VectorArg& from, const VectorArg& at, const VectorArg& up,
               double angle, double aspect, double hither, int x_res, int y_res) {
                return to_tuple(self.writer().viewpoint(point(from, "from_"), point(at, "at"),
                                                        direction(up, "up"), angle, aspect, hither,
                                                        x_res, y_res));
            },
            arg("from_"), arg("at"), arg("up"), arg("angle"), arg("aspect"), arg("hither"),
            arg("x_res"), arg("y_res"),
            "The camera.\n\n"
            "from_:  the eye point.\n"
            "at:     the point looked at.\n"
            "up:     the direction that is up in the picture.\n"
            "angle:  the field of view across the picture's height, in degrees.\n"
            "aspect: the picture's width over its height.\n"
            "hither: the distance of the near clipping plane.\n"
            "x_res, y_res: the picture's size in pixels.\n\n"
            "Returns the up vector written: in the POV-Ray formats the one the camera was\n"
            "built with (length 2 tan(angle/2)), elsewhere up itself.")
        .def(
            "light",
            [](Writer& self, const VectorArg& position, double intensity) {
                const Vec4 at = point(position, "position", intensity);
                self.writer().light({at.x, at.y, at.z, at.w});
            },
            arg("position"), arg("intensity") = 1.0,
            "A white point light.\n\n"
            "position:  where it is.\n"
            "intensity: its brightness (0 stands for 1, except in Rayshade).")
        .def(
            "background",
            [](Writer& self, const VectorArg& color) {
                self.writer().background(direction(color, "color"));
            },
            arg("color"),
            "The background.\n\n"
            "color: r, g, b from 0 to 1, seen where no object is hit (the POV-Ray formats\n"
            "       write nothing).")
        .def(
            "surface",
            [](Writer& self, const VectorArg& color, double ambient, double diffuse,
               double reflection, double specular, double highlight_angle, double transmission,
               double ior) {
                return self.writer().surface(direction(color, "color"), ambient, diffuse,
                                             reflection, specular, highlight_angle, transmission,
                                             ior);
            },
            arg("color"), arg("ambient"), arg("diffuse"), arg("reflection"), arg("specular"),
            arg("highlight_angle"), arg("transmission"), arg("ior"),
            "The surface of the primitives written after it.\n\n"
            "color:           r, g, b from 0 to 1.\n"
            "ambient, diffuse, reflection, specular, transmission: coefficients from 0 to 1.\n"
            "highlight_angle: in degrees, where the highlight falls to half its peak\n"
            "                 (0 or less: the sharpest).\n"
            "ior:             the index of refraction.\n\n"
            "Returns the generated name (txt000, txt001, ...), which becomes the current\n"
            "surface, or \"\" where the format names no surfaces.")

        .def(
            "polygon",
            [](Writer& self, const PointsArg& vertices) {
                self.writer().polygon(to_vec4s(vertices, "vertices", point_w));
            },
            arg("vertices"),
            "A flat polygon.\n\n"
            "vertices: its corners in order, a sequence of points.  Corners closer than\n"
            "          1e-8 to the next are dropped; fewer than three left writes nothing.")
        .def(
            "patch",
            [](Writer& self, const PointsArg& vertices, const PointsArg& normals) {
                self.writer().patch(to_vec4s(vertices, "vertices", point_w),
                                    to_vec4s(normals, "normals", direction_w));
            },
            arg("vertices"), arg("normals"),
            "A smooth triangle.\n\n"
            "vertices: its corners, a sequence of points (most formats take exactly three).\n"
            "normals:  the surface normal at each corner, as many as vertices.")
        .def(
            "cone",
            [](Writer& self, const VectorArg& base, double base_radius, const VectorArg& apex,
               double apex_radius, bool approximate) {
                self.writer().cone(point(base, "base", base_radius),
                                   point(apex, "apex", apex_radius), approximate);
            },
            arg("base"), arg("base_radius"), arg("apex"), arg("apex_radius"),
            arg("approximate") = false,
            "A cone, truncated cone or cylinder with open ends.\n\n"
            "base, base_radius: the centre and radius of one end.\n"
            "apex, apex_radius: the centre and radius of the other (0 for a point).\n"
            "approximate: True writes the triangle mesh of cone_mesh in every format.")
        .def(
            "cone_mesh",
            [](Writer& self, const VectorArg& base, double base_radius, const VectorArg& apex,
               double apex_radius) {
                self.writer().cone_mesh(point(base, "base", base_radius),
                                        point(apex, "apex", apex_radius));
            },
            arg("base"), arg("base_radius"), arg("apex"), arg("apex_radius"),
            "The cone of cone() as a band of 4u smooth triangles around its axis.\n\n"
            "base, base_radius: the centre and radius of one end.\n"
            "apex, apex_radius: the centre and radius of the other (0 for a point).")
        .def(
            "box",
            [](Writer& self, const VectorArg& corner1, const VectorArg& corner2) {
                self.writer().box(point(corner1, "corner1"), point(corner2, "corner2"));
            },
            arg("corner1"), arg("corner2"),
            "An axis-aligned box.\n\n"
            "corner1, corner2: two opposite corners.")
        .def(
            "sphere",
            [](Writer& self, const VectorArg& center, double radius, bool approximate) {
                self.writer().sphere(point(center, "center", radius), approximate);
            },
            arg("center"), arg("radius"), arg("approximate") = false,
            "A sphere.\n\n"
            "center, radius: its centre and radius.\n"
            "approximate: True writes the triangle mesh of sphere_mesh in every format.")
        .def(
            "sphere_mesh",
            [](Writer& self, const VectorArg& center, double radius) {
                self.writer().sphere_mesh(point(center, "center", radius));
            },
            arg("center"), arg("radius"),
            "The sphere as 12uv smooth triangles with exact normals.\n\n"
            "center, radius: its centre and radius.")
        .def(
            "torus",
            [](Writer& self, const VectorArg& center, const VectorArg& normal, double major_radius,
               double minor_radius, bool approximate) {
                self.writer().torus(point(center, "center"), direction(normal, "normal"),
                                    major_radius, minor_radius, approximate);
            },
            arg("center"), arg("normal"), arg("major_radius"), arg("minor_radius"),
            arg("approximate") = false,
            "A torus.\n\n"
            "center:       its centre.\n"
            "normal:       the direction of its axis.\n"
            "major_radius: from the centre to the middle of the tube.\n"
            "minor_radius: the tube's radius.\n"
            "approximate:  True writes the triangle mesh of torus_mesh in every format.")
        .def(
            "torus_mesh",
            [](Writer& self, const VectorArg& center, const VectorArg& normal, double major_radius,
               double minor_radius) {
                self.writer().torus_mesh(point(center, "center"), direction(normal, "normal"),
                                         major_radius, minor_radius);
            },
            arg("center"), arg("normal"), arg("major_radius"), arg("minor_radius"),
            "The torus as 2uv smooth triangles.\n\n"
            "center:       its centre.\n"
            "normal:       the direction of its axis; a zero one raises SceneError.\n"
            "major_radius: from the centre to the middle of the tube.\n"
            "minor_radius: the tube's radius.")
        .def(
            "mesh",
            [](Writer& self, const py::object& mesh, const py::object& normals,
               const py::object& triangles) {
                self.writer().mesh(scenelib_python::mesh_argument(mesh, normals, triangles));
            },
            arg("mesh"), arg("normals") = py::none(), arg("triangles") = py::none(),
            "Any triangle mesh with the current surface: one statement in pbrt, X3D and glb,\n"
            "elsewhere one smooth triangle each.\n\n"
            "mesh:      a Mesh (then nothing else), or the positions, an array (n, 3).\n"
            "normals:   with positions: an array (n, 3) of unit normals, one per corner.\n"
            "triangles: with positions: an array (m, 3) of corner indices, counterclockwise\n"
            "           seen from outside.\n\n"
            "An index out of range, a normal not of unit length or a number that is not\n"
            "finite raises SceneError and writes nothing.")
        .def(
            "superquadric",
            [](Writer& self, const VectorArg& center, double radius_x, double radius_y,
               double radius_z, double lat_exponent, double lon_exponent) {
                self.writer().superquadric(point(center, "center"), radius_x, radius_y, radius_z,
                                           lat_exponent, lon_exponent);
            },
            arg("center"), arg("radius_x"), arg("radius_y"), arg("radius_z"), arg("lat_exponent"),
            arg("lon_exponent"),
            "A superquadric as a closed mesh of 4u columns by 4v bands of smooth triangles.\n\n"
            "center:   its centre.\n"
            "radius_x, radius_y, radius_z: its radii along the axes.\n"
            "lat_exponent: shapes the profile along z (e1).\n"
            "lon_exponent: shapes the cross-section about z (e2).\n\n"
            "The point at longitude u and latitude v is (rx c(v)^e1 c(u)^e2,\n"
            "ry c(v)^e1 s(u)^e2, rz s(v)^e1) about the centre, each power keeping the sign\n"
            "of its base: (1, 1) is the sphere, (2, 2) the octahedron, (0, 1) the cylinder,\n"
            "(0, 0) the cube; an exponent below 1 squares the shape off, above 2 hollows it.");
}
