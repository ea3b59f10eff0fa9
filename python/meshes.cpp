// scenelib.Mesh: the C++ Mesh held once, its arrays handed out as numpy
// views of it (the array's base is the Mesh object, which keeps it alive).
#include "python/meshes.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace py = pybind11;

namespace scenelib_python {

namespace {

// The C++ object behind scenelib.Mesh. The numpy views point straight into its vectors, so nothing
// may resize or replace them once the object has been handed to Python.
struct PyMesh {
    scenelib::Mesh mesh;
};

// rows_view describes a vector of rows to numpy as one block of numbers, which holds only if
// std::array adds no padding.
static_assert(sizeof(std::array<double, 3>) == 3 * sizeof(double), "rows of three doubles");
static_assert(sizeof(std::array<std::uint32_t, 3>) == 3 * sizeof(std::uint32_t),
              "rows of three indices");

// An (n, 3) view of rows, read-only (the mesh was checked as it was made),
// owned by owner.
template <class T>
py::array rows_view(std::vector<std::array<T, 3>>& rows, const py::object& owner) {
    // An empty vector has no front() to take an address from. These zeros supply a valid address
    // instead; with a shape of (0, 3) numpy reads nothing there.
    static T none[3] = {};
    T* data = rows.empty() ? none : rows.front().data();
    const auto n = static_cast<py::ssize_t>(rows.size());
    const auto size = static_cast<py::ssize_t>(sizeof(T));
    // The strides are in bytes: 24 and 8 for doubles, 12 and 4 for 32-bit indices. Passing owner
    // as the base makes pybind11 wrap the data instead of copying it, and the array's reference to
    // owner keeps the vectors alive.
    py::array view = py::array_t<T>({n, py::ssize_t{3}}, {3 * size, size}, data, owner);
    // pybind11 makes a view writable when its base is not itself an array, so the flag has to be
    // dropped here; otherwise Python code could change a mesh after it was checked.
    view.attr("setflags")(py::arg("write") = false);
    return view;
}

// Reads exactly N numbers. A wrong type, of the whole or of one item, becomes a TypeError and a
// wrong length a ValueError, each naming the argument.
template <std::size_t N>
std::array<double, N> numbers(const py::handle& value, const char* name) {
    const std::string what =
        std::string(name) + " must be a sequence of " + std::to_string(N) + " numbers";
    // A str counts as a sequence in Python, so it is excluded first.
    if (py::isinstance<py::str>(value) || !py::isinstance<py::sequence>(value))
        throw py::type_error(what);
    const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
    if (items.size() != N) throw py::value_error(what + ", not " + std::to_string(items.size()));
    std::array<double, N> out{};
    for (std::size_t k = 0; k < N; ++k) {
        // Only a failed conversion is reworded. An exception raised by the sequence while it
        // fetches an item is a different C++ type and goes through unchanged.
        try {
            out[k] = items[k].cast<double>();
        } catch (const py::cast_error&) {
            throw py::type_error(what);
        }
    }
    return out;
}

std::pair<int, int> resolution_of(const py::handle& value) {
    const std::string what = "resolution must be a pair of whole numbers (u, v)";
    if (py::isinstance<py::str>(value) || !py::isinstance<py::sequence>(value))
        throw py::type_error(what);
    const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
    if (items.size() != 2) throw py::value_error(what);
    try {
        // The cast to int refuses floats, so 2.5 is an error and not rounded to 2; a number
        // outside the range of int fails the same way. Zero and negative values are passed on.
        return {items[0].cast<int>(), items[1].cast<int>()};
    } catch (const py::cast_error&) {
        throw py::type_error(what);
    }
}

// The meaning of w depends on the caller: 1 for a point, 0 for a direction, and the radius for a
// sphere or for one end of a cone.
scenelib::Vec4 vec4(const std::array<double, 3>& xyz, double w) {
    return {xyz[0], xyz[1], xyz[2], w};
}

// The mesh is moved all the way into the new Python object, so its arrays are not copied. PyMesh
// must already be registered when this runs.
py::object wrapped(scenelib::Mesh mesh) { return py::cast(PyMesh{std::move(mesh)}); }

// Rows of three from an array-like of shape (n, 3).
template <class T>
py::array_t<T, py::array::c_style | py::array::forcecast> rows_of(const py::handle& value,
                                                                  const char* name) {
    // c_style guarantees packed rows, which lets the callers index the data as 3 * i + k whatever
    // the layout of the given array. forcecast also permits lossy conversions, so a caller that
    // cannot accept those has to check the type beforehand.
    auto array = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(value);
    if (!array) {
        PyErr_Clear();
        throw py::type_error(std::string(name) + " must be an array of numbers of shape (n, 3)");
    }
    // An empty list becomes an array of shape (0,) and is refused; no rows at all must be given as
    // shape (0, 3).
    if (array.ndim() != 2 || array.shape(1) != 3)
        throw py::value_error(std::string(name) + " must have shape (n, 3)");
    return array;
}

// Copies the rows, so the mesh does not depend on the caller's array afterwards.
std::vector<std::array<double, 3>> double_rows(const py::handle& value, const char* name) {
    const auto array = rows_of<double>(value, name);
    std::vector<std::array<double, 3>> rows(static_cast<std::size_t>(array.shape(0)));
    const double* data = array.data();
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2]};
    return rows;
}

std::vector<std::array<std::uint32_t, 3>> index_rows(const py::handle& value) {
    const py::array given = py::array::ensure(value);
    if (!given) PyErr_Clear();
    // The kind is checked before rows_of converts, because the forced cast would silently turn 1.7
    // into 1. Empty arrays are exempt: numpy makes them float64 unless told otherwise, and they
    // hold no value that could be cut.
    if (!given || (given.size() > 0 && given.dtype().kind() != 'i' && given.dtype().kind() != 'u'))
        throw py::type_error("triangles must be an array of whole numbers of shape (m, 3)");
    // Converting through 64 signed bits keeps a bad index visible: cast straight to uint32, -1
    // would become 4294967295 and look like a corner.
    const auto array = rows_of<std::int64_t>(given, "triangles");
    std::vector<std::array<std::uint32_t, 3>> rows(static_cast<std::size_t>(array.shape(0)));
    const std::int64_t* data = array.data();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int64_t index = data[3 * i + k];
            // This tests only that the index fits 32 bits; it is not compared with the number of
            // corners here.
            if (index < 0 || index > 0xffffffffll) {
                throw scenelib::SceneError("mesh: triangle " + std::to_string(i) + " has corner " +
                                           std::to_string(index));
            }
            rows[i][k] = static_cast<std::uint32_t>(index);
        }
    }
    return rows;
}

const char* const mesh_doc = R"(A triangle mesh: corners (a position with its unit normal) and
triangles over them, counterclockwise seen from outside.

Mesh(positions, normals, triangles) makes one from array-likes of shapes
(n, 3), (n, 3) and (m, 3), checked as SceneWriter.mesh checks them (a
ValueError says what is wrong); the shapes' mesh functions make the rest.

positions: numpy float64 array of shape (n, 3), one row per corner.
normals:   numpy float64 array of shape (n, 3), unit, one row per corner.
triangles: numpy uint32 array of shape (m, 3), corner indices.
vertex_count, triangle_count: n and m.
is_closed: whether the triangles close round a volume, corners at one
           position taken as one.
area:      the sum of the triangles' areas.
volume:    the volume a closed mesh encloses (ValueError for an open one).

The arrays are read-only views of the mesh itself, not copies; a
SceneWriter's mesh() writes it in any format.
)";

}  // namespace

// Accepts either a Mesh with None for the other two, or three array-likes, and returns a mesh of
// its own in both cases. Arrays are converted but not checked as a mesh, so a caller that needs
// that has to run check_mesh on the result, as the constructor below does.
scenelib::Mesh mesh_argument(const py::handle& mesh_or_positions, const py::handle& normals,
                             const py::handle& triangles) {
    if (py::isinstance<PyMesh>(mesh_or_positions)) {
        if (!normals.is_none() || !triangles.is_none())
            throw py::type_error("mesh() takes a Mesh alone, or positions, normals and triangles");
        // Returned by value, so this copies the vectors and leaves the Python object's own
        // untouched.
        return mesh_or_positions.cast<const PyMesh&>().mesh;
    }
    if (normals.is_none() || triangles.is_none())
        throw py::type_error("mesh() takes a Mesh, or positions, normals and triangles");
    scenelib::Mesh mesh;
    // The arrays are converted in this order, so when several are bad the first one is reported.
    mesh.positions = double_rows(mesh_or_positions, "positions");
    mesh.normals = double_rows(normals, "normals");
    mesh.triangles = index_rows(triangles);
    return mesh;
}

// Registers the class first and the shape functions after it, since their results are handed to
// Python as that class. Each function converts its sequences, calls the library and passes the
// mesh to wrapped. Plain double parameters are converted by pybind11 before the lambda runs, so a
// bad radius gets pybind11's own message instead of one from numbers.
void bind_meshes(py::module_& m) {
    using py::arg;
    py::class_<PyMesh>(m, "Mesh", mesh_doc)
        .def(py::init([](const py::handle& positions, const py::handle& normals,
                         const py::handle& triangles) {
                 PyMesh made{mesh_argument(positions, normals, triangles)};
                 // Runs before the object reaches Python. As the views are read-only, the mesh
                 // cannot be changed through them later and the check need not be repeated.
                 scenelib::check_mesh(made.mesh);
                 return made;
             }),
             arg("positions"), arg("normals"), arg("triangles"))
        .def_property_readonly(
            "vertex_count", [](const PyMesh& self) { return self.mesh.positions.size(); },
            "The number of corners.")
        .def_property_readonly(
            "triangle_count", [](const PyMesh& self) { return self.mesh.triangles.size(); },
            "The number of triangles.")
        .def_property_readonly(
            "is_closed", [](const PyMesh& self) { return scenelib::is_closed(self.mesh); },
            "Whether every edge, corners at one position taken as one, belongs to\n"
            "exactly two triangles, once in each direction.")
        .def_property_readonly(
            "area", [](const PyMesh& self) { return scenelib::surface_area(self.mesh); },
            "The sum of the triangles' areas.")
        .def_property_readonly(
            "volume", [](const PyMesh& self) { return scenelib::enclosed_volume(self.mesh); },
            "The volume the mesh encloses; ValueError for a mesh that is not closed.")
        .def_property_readonly(
            "positions",
            [](py::object self) { return rows_view(self.cast<PyMesh&>().mesh.positions, self); },
            "float64 array (n, 3): each corner's position.")
        .def_property_readonly(
            "normals",
            [](py::object self) { return rows_view(self.cast<PyMesh&>().mesh.normals, self); },
            "float64 array (n, 3): each corner's unit normal.")
        .def_property_readonly(
            "triangles",
            [](py::object self) { return rows_view(self.cast<PyMesh&>().mesh.triangles, self); },
            "uint32 array (m, 3): each triangle's corners, counterclockwise seen from outside.")
        .def("__repr__", [](const PyMesh& self) {
            return "<scenelib.Mesh of " + std::to_string(self.mesh.triangles.size()) +
                   " triangles over " + std::to_string(self.mesh.positions.size()) + " corners>";
        });

    // One tuple serves as the default of all four functions, which is harmless because tuples
    // cannot change.
    const py::tuple four_by_four = py::make_tuple(4, 4);
    m.def(
        "superquadric_mesh",
        [](const py::object& center, const py::object& radii, const py::object& exponents,
           const py::object& resolution) {
            const auto c = numbers<3>(center, "center");
            const auto r = numbers<3>(radii, "radii");
            const auto e = numbers<2>(exponents, "exponents");
            // The default (4, 4) gives 16 columns by 16 bands and 16 * (32 - 2) = 480 triangles:
            // the bands at the two poles have one triangle per column, the others two.
            const auto [u, v] = resolution_of(resolution);
            return wrapped(
                scenelib::superquadric_mesh(vec4(c, 1.0), r[0], r[1], r[2], e[0], e[1], u, v));
        },
        arg("center"), arg("radii"), arg("exponents"), arg("resolution") = four_by_four,
        "The superquadric's mesh, as SceneWriter.superquadric writes it.\n\n"
        "center:     its centre (3 numbers).\n"
        "radii:      its radii along x, y and z (3 numbers).\n"
        "exponents:  (lat_exponent, lon_exponent): the profile along z and the\n"
        "            cross-section about z; (1, 1) is the ellipsoid.\n"
        "resolution: (u, v), 4u columns by 4v bands, 4u(8v - 2) triangles.");
    m.def(
        "sphere_mesh",
        [](const py::object& center, double radius, const py::object& resolution) {
            // The resolution is converted before the centre, so its error is the one reported when
            // both are bad. The radius travels in the centre's w.
            const auto [u, v] = resolution_of(resolution);
            return wrapped(scenelib::sphere_mesh(vec4(numbers<3>(center, "center"), radius), u, v));
        },
        arg("center"), arg("radius"), arg("resolution") = four_by_four,
        "The cube-sphere mesh of SceneWriter.sphere_mesh.\n\n"
        "center:     its centre (3 numbers).\n"
        "radius:     its radius.\n"
        "resolution: (u, v), 12uv triangles with exact normals.");
    m.def(
        "torus_mesh",
        [](const py::object& center, const py::object& normal, double major_radius,
           double minor_radius, const py::object& resolution) {
            const auto [u, v] = resolution_of(resolution);
            // The centre is a point (w = 1) and the axis a direction (w = 0). Both are converted
            // as arguments of one call, whose order C++ leaves open, so either may be reported
            // first when both are bad.
            return wrapped(scenelib::torus_mesh(vec4(numbers<3>(center, "center"), 1.0),
                                                vec4(numbers<3>(normal, "normal"), 0.0),
                                                major_radius, minor_radius, u, v));
        },
        arg("center"), arg("normal"), arg("major_radius"), arg("minor_radius"),
        arg("resolution") = four_by_four,
        "The torus mesh of SceneWriter.torus_mesh.\n\n"
        "center:       its centre (3 numbers).\n"
        "normal:       the direction of its axis (3 numbers), not zero.\n"
        "major_radius: from the centre to the middle of the tube.\n"
        "minor_radius: the tube's radius.\n"
        "resolution:   (u, v), 2uv triangles.");
    m.def(
        "cone_mesh",
        [](const py::object& base, double base_radius, const py::object& apex, double apex_radius,
           const py::object& resolution) {
            const auto [u, v] = resolution_of(resolution);
            // Each end carries its radius in w. The default resolution gives 4 * 4 = 16 triangles;
            // v must still be a valid int, although the band does not use it.
            return wrapped(scenelib::cone_mesh(vec4(numbers<3>(base, "base"), base_radius),
                                               vec4(numbers<3>(apex, "apex"), apex_radius), u, v));
        },
        arg("base"), arg("base_radius"), arg("apex"), arg("apex_radius"),
        arg("resolution") = four_by_four,
        "The cone mesh of SceneWriter.cone_mesh: one band of 4u triangles.\n\n"
        "base, base_radius: the centre (3 numbers) and radius of one end.\n"
        "apex, apex_radius: the centre and radius of the other (0 for a point).\n"
        "resolution:        (u, v); v is not used by the band.");
}

}  // namespace scenelib_python
