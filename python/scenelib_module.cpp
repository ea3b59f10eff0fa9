// The Python module scenelib: scenelib::SceneWriter for Python scripts.
//
// A Python SceneWriter owns its stream: an in-memory one (text() returns
// what has been written, data() its bytes; a binary format's only after
// close()) or a file at a path, which close(), the end of a with block or
// the writer's collection puts in place.  close() ends the scene
// (finish()), where glb writes its whole file.  Vectors are any sequence of
// three numbers; the radii and the intensity that the C++ records keep in
// their fourth place are arguments of their own.  Every argument is
// converted before the C++ call (python/arguments.h), so a bad argument,
// like a SceneError, leaves the text as it was.
#include <pybind11/eval.h>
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
#include <tuple>
#include <vector>

#include "python/arguments.h"
#include "python/formats.h"
#include "python/meshes.h"
#include "scenelib/scenelib.h"

namespace py = pybind11;
using scenelib::SceneError;
using scenelib::SceneFormat;
using scenelib::Vec4;
using scenelib_python::Arguments;
using scenelib_python::ExceptionArg;
using scenelib_python::ExceptionTypeArg;
using scenelib_python::FormatArg;
using scenelib_python::MeshOrArrayArg;
using scenelib_python::OptionalArrayArg;
using scenelib_python::PointsArg;
using scenelib_python::TracebackArg;
using scenelib_python::VectorArg;

namespace {

// Points carry w = 1 and directions and colours w = 0, as in the C++
// records; where w is a radius or an intensity the caller's argument fills it.
constexpr double point_w = 1.0;
constexpr double direction_w = 0.0;

// One call's vectors: a point (w = 1, or the radius it carries) or a
// direction or colour (w = 0).
struct Call : Arguments {
    using Arguments::Arguments;
    // The default w of 1 makes a plain position. Light passes its intensity instead, and cone and
    // sphere pass a radius, so sphere((0, 0, 0), 1.5) sends {0, 0, 0, 1.5} to the C++ writer.
    Vec4 point(const VectorArg& arg, const char* name, double w = point_w) const {
        return vec4(arg, name, w);
    }
    // There is no w argument here, so a caller cannot put a radius or an intensity in a
    // direction's fourth place by mistake.
    Vec4 direction(const VectorArg& arg, const char* name) const {
        return vec4(arg, name, direction_w);
    }
};

// Drops w, which means nothing to a Python caller: viewpoint returns its up vector as three plain
// numbers.
std::tuple<double, double, double> to_tuple(const Vec4& v) { return {v.x, v.y, v.z}; }

// A DeprecationWarning for an old spelling; an error where the warnings
// filter makes it one.
void deprecated(const std::string& message) {
    // Stack level 1 puts the warning on the Python line being executed, since a C++ function has
    // no Python frame of its own. A nonzero result means Python's error is already set, and
    // error_already_set carries that same error out. Callers run this before they write, so a
    // warning turned into an error leaves the scene unchanged.
    if (PyErr_WarnEx(PyExc_DeprecationWarning, message.c_str(), 1) != 0)
        throw py::error_already_set();
}

// The formats whose scene is bytes rather than text, written whole when
// the scene ends.
bool binary(SceneFormat format) { return !scenelib::format_writes_text(format); }

// The Python SceneWriter: a C++ writer to a path, or on an in-memory
// stream of its own.
class Writer {
public:
    // Chooses one of two modes for the object's whole life: with a path the C++ writer opens its
    // own output and stream_ stays null; without one the output goes to a memory stream that this
    // class owns. Later methods tell the modes apart by path_ and stream_.
    Writer(const FormatArg& format_arg, std::optional<std::filesystem::path> path)
        : path_(std::move(path)) {
        // The format first: a bad name creates no file.
        const SceneFormat format = Arguments("SceneWriter").format(format_arg);
        // An empty path object still counts as a path here, because the test asks only whether the
        // optional holds a value. Python's None gives the optional without one.
        if (path_) {
            writer_.emplace(*path_, format);
            return;
        }
        // The stream keeps the addresses of buffer_ and size_ and updates both at a flush or a
        // close, so the two fields must stay at the same place in memory while it is open. The
        // buffer is allocated by the C library, and this object has to free it.
        stream_ = open_memstream(&buffer_, &size_);
        if (stream_ == nullptr) throw std::bad_alloc();
        // If this constructor throws, ~Writer does not run, so the open stream and its buffer have
        // to be released here before the error goes on to the caller.
        try {
            writer_.emplace(stream_, format);
        } catch (...) {
            discard();
            throw;
        }
    }
    // A copy would close the same stream and free the same buffer twice, and the open stream would
    // still update the first object's fields. Declaring the copy operations also keeps the
    // compiler from supplying moves, which would break the stored addresses in the same way.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // A writer collected unclosed finishes its scene, as the C++ writer
    // going out of scope does, and says so as Python's own files do; what
    // finishing meets is reported as Python reports any error in a
    // finalizer, on standard error.
    ~Writer() {
        // After close() or exit() the writer is already gone, so only the harmless second
        // discard() below is left to do.
        if (!closed()) {
            // Built while the writer is still open, so repr() adds no ", closed". For an in-memory
            // povray2 scene the text is: unclosed <scenelib.SceneWriter povray2 in memory>: its
            // scene is finished now.
            const std::string message = "unclosed " + repr() + ": its scene is finished now";
            // Where the warnings filter turns the warning into an error, it cannot be thrown from
            // a destructor. Writing it out as unraisable also clears it, so finish() below starts
            // with no Python error pending.
            if (PyErr_WarnEx(PyExc_ResourceWarning, message.c_str(), 1) != 0)
                PyErr_WriteUnraisable(nullptr);
            try {
                // The scene is finished even when the warning became an error, so the filter's
                // setting does not decide whether the file is put in place.
                writer_->finish();
            } catch (const SceneError& error) {
                // The module's exception translator works only on exceptions that leave a bound
                // call, so the choice is made by hand here: a nonzero error number is a failure of
                // the system and becomes OSError, and zero becomes ValueError, the base of the
                // Python SceneError.
                PyErr_SetString(error.error_number() != 0 ? PyExc_OSError : PyExc_ValueError,
                                error.what());
                PyErr_WriteUnraisable(nullptr);
            }
        }
        discard();
    }

    // The bound calls that write or read scene state reach the C++ writer through here, so a
    // closed writer raises ValueError under the name of the call. In an expression such as
    // writer(call).box(call.point(...)) this check runs before the arguments are converted,
    // because C++17 evaluates the object of a call before its arguments.
    scenelib::SceneWriter& writer(const Arguments& call) {
        if (!writer_) call.value_error("the SceneWriter is closed");
        return *writer_;
    }
    // The temporary Arguments lives only for the check; the reference returned is to writer_, so
    // it outlives the temporary.
    scenelib::SceneWriter& writer(const char* call) { return writer(Arguments(call)); }

    // Works on an open and a closed writer alike. The path and the format are tested first, so
    // those two errors are the same before and after close().
    py::str text() {
        if (path_)
            throw py::value_error(
                "text() is for a SceneWriter without a path; this one writes to " +
                path_->string());
        // current_format() answers for a closed writer too, which is why a binary scene is refused
        // here even after close(), when its bytes are already in text_.
        if (binary(current_format()))
            throw py::value_error(std::string("text() is for the text formats: a ") +
                                  scenelib::format_name(current_format()) +
                                  " scene is bytes, which data() returns after close()");
        // With a path ruled out above, a null stream can only mean that the writer is closed, and
        // keep_text() has then copied the output to text_.
        if (stream_ == nullptr) return py::str(text_);
        std::fflush(stream_);  // brings buffer_ and size_ up to date
        // The length is given explicitly, and Python decodes the bytes as UTF-8.
        return py::str(buffer_, size_);
    }

    // Takes text formats as well as binary ones: an open text scene gives the bytes written so
    // far, while an open binary scene is an error.
    py::bytes data() {
        if (path_)
            throw py::value_error(
                "data() is for a SceneWriter without a path; this one writes to " +
                path_->string());
        // This has to come before the test for a binary format. A closed glb scene returns its
        // kept bytes here; with the two tests the other way round they could never be read.
        if (stream_ == nullptr) return py::bytes(text_);
        if (binary(current_format()))
            throw py::value_error(std::string("data(): a ") +
                                  scenelib::format_name(current_format()) +
                                  " scene is written whole when it ends: call data() after "
                                  "close()");
        // The flush may move the buffer as well as lengthen it, so buffer_ and size_ are read only
        // afterwards.
        std::fflush(stream_);
        return py::bytes(buffer_, size_);
    }

    // Finishes the scene: a writer to a path puts its file in place here.
    // A failure is raised after the writer is closed.
    void close() {
        // Makes a second close() do nothing, and also lets a with block close its writer itself:
        // exit() then calls close() again without harm.
        if (closed()) return;
        // Must be read before discard() destroys the writer. From then on repr() and the format
        // test in text() rely on this copy.
        closed_format_ = writer_->format();
        try {
            writer_->finish();
        } catch (...) {
            // A failed finish still closes the object: what reached the memory stream is kept for
            // text() or data(), the writer is dropped, and the first error is thrown on. A later
            // close() therefore does nothing, and the destructor does not try to finish again.
            keep_text();
            discard();
            throw;
        }
        // The copy comes first because discard() frees the buffer that it is made from.
        keep_text();
        discard();
    }

    // The end of a with block: the scene is finished, unless the block
    // raised, when a writer to a path leaves its file as it was.
    void exit(const py::object& exception_type) {
        // Python passes None as the exception type when the block ended normally. This method
        // returns nothing, so __exit__ gives None, and an exception raised in the block goes on to
        // the caller.
        if (exception_type.is_none()) {
            close();
            return;
        }
        // The block closed the writer and raised afterwards: a file was already put in place by
        // close(), so there is nothing left to abandon.
        if (closed()) return;
        closed_format_ = writer_->format();
        // Takes the place of finish(), so the destructor finds a closed writer and does not
        // complete the scene later. An in-memory writer still keeps what had reached its stream,
        // and text() can show how far a failed block got.
        writer_->abandon();
        keep_text();
        discard();
    }

    // Derived from writer_ rather than kept as a flag, so the two cannot disagree. It turns true
    // in discard(), after a failed close as well as a good one.
    bool closed() const { return !writer_; }

    // Uses only what outlives the C++ writer, so it works on a closed object. A closed writer to a
    // file reads <scenelib.SceneWriter povray2 to 'ball.pov', closed>.
    std::string repr() const {
        std::string text =
            std::string("<scenelib.SceneWriter ") + scenelib::format_name(current_format());
        // Python's own repr of the path adds the quotes and escapes characters such as newlines,
        // so the text stays on one line.
        text += path_ ? " to " + std::string(py::repr(py::str(path_->string()))) : " in memory";
        return text + (closed() ? ", closed>" : ">");
    }
    const std::optional<std::filesystem::path>& path() const { return path_; }
    // While the writer is open the answer comes from it, so a set_format call shows at once;
    // afterwards it is the format that was current at the end.
    SceneFormat current_format() const { return writer_ ? writer_->format() : closed_format_; }

private:
    // An in-memory writer's text, kept for text() once it is closed.
    void keep_text() {
        // A writer to a path has no memory stream, so text_ stays empty for it, and text() and
        // data() refuse such a writer before they would look at it.
        if (stream_ == nullptr) return;
        std::fflush(stream_);
        // Copied by length rather than as a C string, because a binary scene may contain zero
        // bytes.
        text_.assign(buffer_, size_);
    }
    // Drops the C++ writer and the in-memory stream; the writer is
    // finished or abandoned by then, so nothing more is written.
    void discard() {
        // The order matters: the C++ writer goes first because it was given stream_, then the
        // stream is closed, and only then is the buffer freed, since closing flushes the stream
        // and may still write to the buffer or replace it.
        writer_.reset();
        // The test is needed because fclose does not accept a null pointer, whereas free below
        // does. Setting both pointers to null afterwards lets discard() run again, as it does when
        // a closed object is destroyed.
        if (stream_ != nullptr) std::fclose(stream_);
        stream_ = nullptr;
        std::free(buffer_);
        buffer_ = nullptr;
    }

    // Set by the constructor and not changed by closing, so the path property and repr() still
    // answer on a closed writer.
    std::optional<std::filesystem::path> path_;
    std::FILE* stream_ = nullptr;  // an in-memory writer's, while it is open
    char* buffer_ = nullptr;       // open_memstream's, while it is open
    // Updated by the stream together with buffer_, and current only after a flush. It is not reset
    // on closing, so it must not be read once stream_ is null.
    std::size_t size_ = 0;
    std::string text_;  // an in-memory writer's text once it is closed
    // Holds a value from the end of the constructor until discard(); being empty is what closed
    // means throughout this class.
    std::optional<scenelib::SceneWriter> writer_;
    SceneFormat closed_format_ = SceneFormat::none;  // for repr() once writer_ is gone
};

// The read-only state was read by calling a method until properties took
// their names: for one release the value a property returns can still be
// called, with a DeprecationWarning, and gives the value itself.
const char* const callable_values_source = R"(
import warnings


class _CallableValue:
    __slots__ = ()

    def __call__(self):
        name = self._property
        warnings.warn(f"SceneWriter.{name}() is deprecated: {name} is a property, "
                      f"read it without the call", DeprecationWarning, stacklevel=2)
        return self._plain(self)


class CallableStr(_CallableValue, str):
    _plain = str


class CallableInt(_CallableValue, int):
    _plain = int


def callable_value(kind, value, name):
    made = kind(value)
    made._property = name
    return made
)";

// The two Python types and the function that makes their values, held as owned references so they
// live on after the scope they were defined in.
struct CallableValues {
    py::object str_type, int_type, make;
};

const CallableValues& callable_values() {
    // Made once and kept for the life of the process, as the module is.
    static const CallableValues* values = [] {
        // The functions defined by the source keep this dictionary as their globals, which is how
        // __call__ still finds the warnings module after the local variable here is gone.
        py::dict scope;
        py::exec(callable_values_source, scope);
        // The source runs outside any module file, so the types are told their module by hand and
        // show up as scenelib.CallableStr and scenelib.CallableInt.
        for (const char* name : {"CallableStr", "CallableInt"})
            scope[name].attr("__module__") = "scenelib";
        // Deliberately never deleted: the destructor of a static object would run at process exit,
        // when the interpreter may already be gone, and would release Python references without
        // it.
        return new CallableValues{scope["CallableStr"], scope["CallableInt"],
                                  scope["callable_value"]};
    }();
    return *values;
}

// The result is a real str that can also be called: scene.surface_name compares and prints as
// "txt000", and scene.surface_name() warns and returns a plain "txt000". The name must be the
// property's own, since the warning quotes it.
py::object callable_str(const std::string& value, const char* name) {
    return callable_values().make(callable_values().str_type, value, name);
}
// The same for an int: with a resolution of 4, scene.mesh_u + 1 is a plain 5 with no warning,
// while scene.mesh_u() warns and returns a plain 4.
py::object callable_int(int value, const char* name) {
    return callable_values().make(callable_values().int_type, value, name);
}

const char* const module_doc = R"(Ray-tracing scenes in every format scenelib writes: text in the
renderers' formats, bytes in glb (binary glTF).

    import scenelib
    with scenelib.SceneWriter("povray2", path="ball.pov") as scene:
        scene.viewpoint((0, -6, 2), (0, 0, 0), (0, 0, 1), 45, 4 / 3, 0.01, 320, 240)
        scene.light((-5, -8, 10))
        scene.surface((1, 0.2, 0.1), 0.2, 0.7, 0, 0.5, 5, 0, 1)
        scene.sphere((0, 0, 0), 1.5)

Vectors (points, directions, colours) are any sequence of three numbers:
tuples, lists, numpy arrays.  A call that cannot go on raises SceneError
(a ValueError) naming the call and the argument, and writes nothing; a
write that fails raises OSError with the system's errno.  The shapes'
meshes are data too: sphere_mesh(), torus_mesh(), cone_mesh() and
superquadric_mesh() return a Mesh, which SceneWriter.mesh() writes.
)";

const char* const writer_doc = R"(One scene in one format.

SceneWriter(format, *, path=None)

format: a format name (see format_names()) or a SceneFormat.
path:   None to collect the scene in memory (see text() and data()), or the
        file to write.  The scene goes to a temporary file beside it, which
        close() or the end of a with block puts in place; a writer collected
        unclosed puts it in place too, with a ResourceWarning.  A with block
        that raises leaves the file as it was.  A device or a pipe is
        written directly.

The surface counter starts at txt000 for each writer; the mesh resolution
is 4 by 4 until set_mesh_resolution changes it.
)";

}  // namespace

PYBIND11_MODULE(scenelib, m) {
    m.doc() = module_doc;
    m.attr("__version__") = SCENELIB_VERSION;
    // This installs a translator of its own, and pybind11 tries translators from the newest to the
    // oldest. It must therefore be registered before the one below, which looks at a SceneError
    // first and passes on those that are not system errors.
    py::register_exception<SceneError>(m, "SceneError", PyExc_ValueError).doc() =
        "A scene call that could not go on; its message says why.  It wrote nothing.";
    // A write that failed is the system's error: OSError with its errno
    // (ENOSPC for a full disk), from the call, close() or a with block.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            // Exceptions of other types are not caught here; they leave this function, and
            // pybind11 offers them to the next translator.
            if (thrown) std::rethrow_exception(thrown);
        } catch (const SceneError& error) {
            // Error number 0 means that the call itself was at fault. Throwing again hands the
            // error to the older translator, which raises the Python SceneError.
            if (error.error_number() == 0) throw;
            // As Python's own files say it: the errno, its text and the file.
            const py::object os_error =
                error.path().empty()
                    ? py::reinterpret_borrow<py::object>(PyExc_OSError)(error.error_number(),
                                                                        error.what())
                    : py::reinterpret_borrow<py::object>(PyExc_OSError)(
                          error.error_number(), std::strerror(error.error_number()), error.path());
            // Given an errno, OSError's constructor may return a subclass, such as
            // FileNotFoundError for ENOENT. Python takes the type from the object, so callers can
            // catch either one.
            PyErr_SetObject(PyExc_OSError, os_error.ptr());
        }
    });

    // Registered before the functions and the class that mention SceneFormat, because pybind11
    // writes the signatures into the docstrings as each one is defined and needs the Python name
    // by then.
    py::enum_<SceneFormat> formats(m, "SceneFormat", "The formats scenelib writes.");
    // Relies on the codes running from 0 to format_count() - 1 without gaps. A format added to the
    // library in that range then appears in the enum without a change here.
    for (int code = 0; code < scenelib::format_count(); ++code) {
        const auto format = static_cast<SceneFormat>(code);
        formats.value(scenelib::format_name(format), format);
    }
    // SceneWriter.format was a method: scene.format() still gives the format.
    formats.def("__call__", [](SceneFormat format) {
        // The call operator belongs to the type, so calling any SceneFormat value gives this
        // warning, not only one read from a writer.
        deprecated(
            "SceneWriter.format() is deprecated: format is a property, read it without "
            "the call");
        return format;
    });

    m.def(
        "format_names",
        [] {
            // Walks the same codes as the enum above, so position i in the list is the name of
            // code i.
            std::vector<std::string> names;
            for (int code = 0; code < scenelib::format_count(); ++code)
                names.emplace_back(scenelib::format_name(static_cast<SceneFormat>(code)));
            return names;
        },
        "The names of the formats, in the order of their codes.");

    scenelib_python::bind_formats(m);
    scenelib_python::bind_meshes(m);

    using py::arg;
    // The Python object owns its Writer, so collecting it runs ~Writer. __enter__ returns a
    // reference to an instance pybind11 already knows, so "with ... as scene" binds the same
    // Python object and needs no copy, which Writer forbids.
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
             "writer with a path puts its file in place now (an OSError with the system's\n"
             "errno if the scene did not all arrive).  Closing again does nothing; any other\n"
             "call raises ValueError.")
        .def_property_readonly("closed", &Writer::closed, "True once close() has run.")
        .def_property_readonly("path", &Writer::path, "The file written, or None.")
        .def("__enter__", [](Writer& self) -> Writer& { return self; })
        .def(
            "__exit__",
            [](Writer& self, const ExceptionTypeArg& exc_type, const ExceptionArg&,
               const TracebackArg&) { self.exit(exc_type.value); },
            arg("exc_type"), arg("exc_value"), arg("traceback"),
            "Closes the writer; when the block raised, a writer with a path leaves its file as\n"
            "it was.")
        .def("__repr__", &Writer::repr)

        .def_property_readonly(
            "format", [](Writer& self) { return self.writer("format").format(); },
            "The format the next calls write (a SceneFormat).")
        .def(
            "set_format",
            [](Writer& self, const FormatArg& format) {
                // One Arguments object serves both the closed check and the conversion, so either
                // error names set_format. A bad name fails before the writer's set_format runs,
                // and the old format stays in force.
                const Arguments call("set_format");
                self.writer(call).set_format(call.format(format));
            },
            arg("format"), "Writes the calls after this one in format (a name or a SceneFormat).")
        .def_property_readonly(
            "surface_name",
            [](Writer& self) {
                // Goes through writer(), so reading this property on a closed writer raises
                // ValueError, as format, mesh_u and mesh_v do; closed, path and repr() still
                // answer.
                return callable_str(self.writer("surface_name").surface_name(), "surface_name");
            },
            "The surface the next primitives refer to (a str); \"\" for none.")
        .def(
            "set_surface_name",
            [](Writer& self, std::string name) {
                self.writer("set_surface_name").set_surface_name(std::move(name));
            },
            arg("name"),
            "Makes name (a surface defined in the scene by other means) the current surface;\n"
            "\"\" for none.")
        .def(
            "set_mesh_resolution",
            [](Writer& self, int u, int v) {
                // The numbers go to the C++ writer as they are. At the default of 4 by 4 a
                // superquadric has 16 columns by 16 bands, and a sphere has 12 * 4 * 4 = 192
                // triangles.
                self.writer("set_mesh_resolution").set_mesh_resolution(u, v);
            },
            arg("u"), arg("v"),
            "How finely the meshes are cut: u around, v along (each 1 to 32767).\n"
            "A superquadric has 4u columns by 4v bands, a sphere 12uv triangles.")
        .def_property_readonly(
            "mesh_u",
            [](Writer& self) { return callable_int(self.writer("mesh_u").mesh_u(), "mesh_u"); },
            "The mesh resolution around (an int).")
        .def_property_readonly(
            "mesh_v",
            [](Writer& self) { return callable_int(self.writer("mesh_v").mesh_v(), "mesh_v"); },
            "The mesh resolution along (an int).")

        .def(
            "viewpoint",
            [](Writer& self, const VectorArg& from, const VectorArg& at, const VectorArg& up,
               double angle, double aspect, double hither, int x_res, int y_res) {
                const Call call("viewpoint");
                // The argument is called from_ because from is a Python keyword, and the names
                // given here match the keywords so that an error points at what the caller typed.
                // In the POV-Ray formats an angle of 45 returns an up vector of length 2 tan(22.5
                // degrees), about 0.83.
                return to_tuple(self.writer(call).viewpoint(
                    call.point(from, "from_"), call.point(at, "at"), call.direction(up, "up"),
                    angle, aspect, hither, x_res, y_res));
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
                const Call call("light");
                // The intensity travels in w and is unpacked into the light's fourth value:
                // light((-5, -8, 10)) sends {-5, -8, 10, 1}. The position is converted before the
                // writer is asked for, so on a closed writer a bad position is the error reported.
                const Vec4 at = call.point(position, "position", intensity);
                self.writer(call).light({at.x, at.y, at.z, at.w});
            },
            arg("position"), arg("intensity") = 1.0,
            "A white point light.\n\n"
            "position:  where it is.\n"
            "intensity: its brightness (0 stands for 1, except in Rayshade).")
        .def(
            "background",
            [](Writer& self, const VectorArg& color) {
                const Call call("background");
                // A colour is converted like a direction, with r, g and b in x, y and z and a w of
                // 0.
                self.writer(call).background(call.direction(color, "color"));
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
                const Call call("surface");
                // The name returned here is not wrapped by callable_str, so unlike the value of
                // the surface_name property it cannot be called.
                return self.writer(call).surface(call.direction(color, "color"), ambient, diffuse,
                                                 reflection, specular, highlight_angle,
                                                 transmission, ior);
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
                const Call call("polygon");
                // The whole sequence is converted before polygon() starts, so a bad last corner
                // leaves no half-written polygon behind.
                self.writer(call).polygon(call.points(vertices, "vertices", point_w));
            },
            arg("vertices"),
            "A flat polygon.\n\n"
            "vertices: its corners in order, a sequence of points.  Corners closer than\n"
            "          1e-8 to the next are dropped; fewer than three left writes nothing.")
        .def(
            "patch",
            [](Writer& self, const PointsArg& vertices, const PointsArg& normals) {
                const Call call("patch");
                // Corners get w = 1 and normals w = 0. C++ does not fix which of the two arguments
                // is converted first, so when both are bad, either may be the one named in the
                // error.
                self.writer(call).patch(call.points(vertices, "vertices", point_w),
                                        call.points(normals, "normals", direction_w));
            },
            arg("vertices"), arg("normals"),
            "A smooth triangle.\n\n"
            "vertices: its corners, a sequence of points (most formats take exactly three).\n"
            "normals:  the surface normal at each corner, as many as vertices.")
        .def(
            "cone",
            [](Writer& self, const VectorArg& base, double base_radius, const VectorArg& apex,
               double apex_radius, bool approximate) {
                const Call call("cone");
                // Each radius rides in the w of its end: cone((0, 0, 0), 1, (0, 0, 2), 0) sends
                // {0, 0, 0, 1} and {0, 0, 2, 0}. The 0 in the second is the radius of a pointed
                // end, not the mark of a direction.
                self.writer(call).cone(call.point(base, "base", base_radius),
                                       call.point(apex, "apex", apex_radius), approximate);
            },
            arg("base"), arg("base_radius"), arg("apex"), arg("apex_radius"),
            arg("approximate") = false,
            "A cone, truncated cone or cylinder with open ends.\n\n"
            "base, base_radius: the centre and radius of one end.\n"
            "apex, apex_radius: the centre and radius of the other (0 for a point).\n"
            "approximate: True writes the triangle mesh of scenelib.cone_mesh, a band of 4u\n"
            "             smooth triangles, in every format.")
        .def(
            "cone_mesh",
            [](Writer& self, const VectorArg& base, double base_radius, const VectorArg& apex,
               double apex_radius) {
                // Warns before the arguments are converted or anything is written, so a filter
                // that raises here stops the call with the scene unchanged.
                deprecated(
                    "SceneWriter.cone_mesh() is deprecated: write cone(..., approximate=True)");
                // Named after the method the caller used, so an error in an argument speaks of
                // cone_mesh and not of cone.
                const Call call("cone_mesh");
                self.writer(call).cone_mesh(call.point(base, "base", base_radius),
                                            call.point(apex, "apex", apex_radius));
            },
            arg("base"), arg("base_radius"), arg("apex"), arg("apex_radius"),
            "Deprecated: cone(base, base_radius, apex, apex_radius, approximate=True) writes\n"
            "the same.")
        .def(
            "box",
            [](Writer& self, const VectorArg& corner1, const VectorArg& corner2) {
                const Call call("box");
                // Both corners keep the default w of 1, as no radius goes with them.
                self.writer(call).box(call.point(corner1, "corner1"),
                                      call.point(corner2, "corner2"));
            },
            arg("corner1"), arg("corner2"),
            "An axis-aligned box.\n\n"
            "corner1, corner2: two opposite corners.")
        .def(
            "sphere",
            [](Writer& self, const VectorArg& center, double radius, bool approximate) {
                const Call call("sphere");
                // The radius goes in the centre's w, and approximate is passed on for the C++
                // writer to choose between the format's own sphere and the mesh.
                self.writer(call).sphere(call.point(center, "center", radius), approximate);
            },
            arg("center"), arg("radius"), arg("approximate") = false,
            "A sphere.\n\n"
            "center, radius: its centre and radius.\n"
            "approximate: True writes the triangle mesh of scenelib.sphere_mesh, 12uv smooth\n"
            "             triangles with exact normals, in every format.")
        .def(
            "sphere_mesh",
            [](Writer& self, const VectorArg& center, double radius) {
                deprecated(
                    "SceneWriter.sphere_mesh() is deprecated: write sphere(..., "
                    "approximate=True)");
                const Call call("sphere_mesh");
                // Packs the centre and radius just as sphere does, but calls the C++ sphere_mesh,
                // which takes no approximate flag.
                self.writer(call).sphere_mesh(call.point(center, "center", radius));
            },
            arg("center"), arg("radius"),
            "Deprecated: sphere(center, radius, approximate=True) writes the same.")
        .def(
            "torus",
            [](Writer& self, const VectorArg& center, const VectorArg& normal, double major_radius,
               double minor_radius, bool approximate) {
                const Call call("torus");
                // A torus has two radii and a point has only one spare place, so both are passed
                // separately and the centre keeps w = 1.
                self.writer(call).torus(call.point(center, "center"),
                                        call.direction(normal, "normal"), major_radius,
                                        minor_radius, approximate);
            },
            arg("center"), arg("normal"), arg("major_radius"), arg("minor_radius"),
            arg("approximate") = false,
            "A torus.\n\n"
            "center:       its centre.\n"
            "normal:       the direction of its axis.\n"
            "major_radius: from the centre to the middle of the tube.\n"
            "minor_radius: the tube's radius.\n"
            "approximate:  True writes the triangle mesh of scenelib.torus_mesh, 2uv smooth\n"
            "              triangles, in every format.")
        .def(
            "torus_mesh",
            [](Writer& self, const VectorArg& center, const VectorArg& normal, double major_radius,
               double minor_radius) {
                deprecated(
                    "SceneWriter.torus_mesh() is deprecated: write torus(..., approximate=True)");
                const Call call("torus_mesh");
                // Takes the same four values as torus in the same order; only the approximate flag
                // is missing, since this call always asks for the mesh.
                self.writer(call).torus_mesh(call.point(center, "center"),
                                             call.direction(normal, "normal"), major_radius,
                                             minor_radius);
            },
            arg("center"), arg("normal"), arg("major_radius"), arg("minor_radius"),
            "Deprecated: torus(center, normal, major_radius, minor_radius, approximate=True)\n"
            "writes the same.")
        .def(
            "mesh",
            [](Writer& self, const MeshOrArrayArg& mesh, const OptionalArrayArg& normals,
               const OptionalArrayArg& triangles) {
                // The closed check comes first, so a closed writer is reported before any array is
                // converted. Normals and triangles left out arrive as None, which is how a Mesh
                // alone is told from separate arrays. The Mesh returned is a temporary that lives
                // until mesh() returns.
                self.writer("mesh").mesh(
                    scenelib_python::mesh_argument(mesh.value, normals.value, triangles.value));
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
            [](Writer& self, const VectorArg& center, const VectorArg& radii,
               const VectorArg& exponents) {
                const Call call("superquadric");
                // Radii and exponents are plain groups of numbers without a w, so they are read by
                // length: three for the radii, two for the exponents. With radii=(1, 2, 3) and
                // exponents=(0, 1) the writer gets 1, 2, 3, 0, 1 after the centre, the latitude
                // exponent before the longitude one.
                const auto r = call.numbers<3>(radii.value, "radii");
                const auto e = call.numbers<2>(exponents.value, "exponents");
                self.writer(call).superquadric(call.point(center, "center"), r[0], r[1], r[2], e[0],
                                               e[1]);
            },
            arg("center"), arg("radii"), arg("exponents"),
            "A superquadric as a closed mesh of 4u columns by 4v bands of smooth triangles,\n"
            "the mesh of scenelib.superquadric_mesh.\n\n"
            "center:    its centre.\n"
            "radii:     its radii along x, y and z.\n"
            "exponents: (lat_exponent, lon_exponent): e1 shapes the profile along z, e2 the\n"
            "           cross-section about z.\n\n"
            "The point at longitude u and latitude v is (rx c(v)^e1 c(u)^e2,\n"
            "ry c(v)^e1 s(u)^e2, rz s(v)^e1) about the centre, each power keeping the sign\n"
            "of its base: (1, 1) is the sphere, (2, 2) the octahedron, (0, 1) the cylinder,\n"
            "(0, 0) the cube; an exponent below 1 squares the shape off, above 2 hollows it.")
        .def(
            "superquadric",
            [](Writer& self, const VectorArg& center, double radius_x, double radius_y,
               double radius_z, double lat_exponent, double lon_exponent) {
                // The second overload of superquadric: pybind11 tries the three-argument form
                // first and comes here when that does not match, as with six arguments. The
                // warning is given only once this form has been chosen.
                deprecated(
                    "SceneWriter.superquadric(center, radius_x, radius_y, radius_z, "
                    "lat_exponent, lon_exponent) is deprecated: write superquadric(center, "
                    "radii=(rx, ry, rz), exponents=(e1, e2))");
                const Call call("superquadric");
                // Ends in the same C++ call as the form above: superquadric(c, 1, 2, 3, 0, 1)
                // passes on the same numbers as radii=(1, 2, 3), exponents=(0, 1).
                self.writer(call).superquadric(call.point(center, "center"), radius_x, radius_y,
                                               radius_z, lat_exponent, lon_exponent);
            },
            arg("center"), arg("radius_x"), arg("radius_y"), arg("radius_z"), arg("lat_exponent"),
            arg("lon_exponent"),
            "Deprecated: superquadric(center, radii=(radius_x, radius_y, radius_z),\n"
            "exponents=(lat_exponent, lon_exponent)) writes the same.");
}
