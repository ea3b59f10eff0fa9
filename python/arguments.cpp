/*
 * Turns the Python objects that the bound functions receive into C++ values, and reports a bad one
 * with an exception whose text starts with the name of the call. Sequences of a fixed length (a
 * vector, a resolution) go through items_of, which checks type and length before it fetches the
 * items; points() walks a sequence of unknown length and hands each item to vec4. The call's name
 * is the only state, so conversions may run in any order. A Python error raised while reading a
 * sequence's length or items is passed on unchanged.
 */
#include "python/arguments.h"

#include <cstring>

namespace py = pybind11;
using scenelib::SceneError;
using scenelib::SceneFormat;

namespace scenelib_python {

namespace {

// Bytes are refused as well as str: b"abc" is a sequence whose items are the numbers 97, 98 and
// 99, and would pass for a vector.
bool is_text(PyObject* object) { return PyUnicode_Check(object) || PyBytes_Check(object); }

std::string joined_format_names() {
    std::string names;
    for (int code = 0; code < scenelib::format_count(); ++code) {
        if (code > 0) names += ' ';
        names += scenelib::format_name(static_cast<SceneFormat>(code));
    }
    return names;
}

}  // namespace

std::string type_name_of(const py::handle& value) {
    return py::str(py::type::handle_of(value).attr("__name__"));
}

void Arguments::type_error(const std::string& fault) const {
    throw py::type_error(std::string(call_) + ": " + fault);
}

void Arguments::value_error(const std::string& fault) const {
    throw py::value_error(std::string(call_) + ": " + fault);
}

// A string is a sequence too, but never of numbers: it is refused by its
// type rather than item by item.
std::vector<py::object> Arguments::items_of(const py::handle& value, const std::string& name,
                                            std::size_t count, const char* kind) const {
    PyObject* object = value.ptr();
    const std::string wanted = std::to_string(count) + " " + kind;
    if (is_text(object) || !PySequence_Check(object))
        type_error(name + " must be a sequence of " + wanted + ", not " + type_name_of(value));
    // PySequence_Check looks only at the type, so asking for the size can still fail, with a
    // Python error set. Past the test size is not negative, which the cast below relies on.
    const Py_ssize_t size = PySequence_Size(object);
    if (size < 0) throw py::error_already_set();
    if (static_cast<std::size_t>(size) != count)
        value_error(name + " must have " + wanted + ", not " + std::to_string(size));
    std::vector<py::object> items;
    for (Py_ssize_t i = 0; i < size; ++i) {
        // PySequence_GetItem returns a new reference, hence the steal; null means that a Python
        // error is set.
        items.push_back(py::reinterpret_steal<py::object>(PySequence_GetItem(object, i)));
        if (!items.back()) throw py::error_already_set();
    }
    return items;
}

double Arguments::number(const py::handle& item, const std::string& name) const {
    const double value = PyFloat_AsDouble(item.ptr());
    // -1.0 is both the failure value and a valid number, so only a pending error tells them apart.
    // It is cleared before type_name_of calls into Python again.
    if (value == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        type_error(name + " must be a number, not " + type_name_of(item));
    }
    return value;
}

scenelib::Vec4 Arguments::vec4(const VectorArg& arg, const std::string& name, double w) const {
    const std::array<double, 3> xyz = numbers<3>(arg.value, name);
    return {xyz[0], xyz[1], xyz[2], w};
}

std::vector<scenelib::Vec4> Arguments::points(const PointsArg& arg, const char* name,
                                              double w) const {
    PyObject* object = arg.value.ptr();
    if (is_text(object) || !PySequence_Check(object))
        type_error(std::string(name) + " must be a sequence of points, not " +
                   type_name_of(arg.value));
    const Py_ssize_t size = PySequence_Size(object);
    if (size < 0) throw py::error_already_set();
    std::vector<scenelib::Vec4> points;
    points.reserve(static_cast<std::size_t>(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
        const py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(object, i));
        if (!item) throw py::error_already_set();
        // The item's name becomes the prefix for its numbers, so a bad second number in the third
        // point is reported as name[2][1].
        points.push_back(vec4({{item}}, item_name(name, static_cast<std::size_t>(i)), w));
    }
    return points;
}

std::pair<int, int> Arguments::resolution(const ResolutionArg& arg) const {
    const std::vector<py::object> items = items_of(arg.value, "resolution", 2, "whole numbers");
    int uv[2];
    for (std::size_t k = 0; k < 2; ++k) {
        // Whole numbers only (numpy's too): 2.5 steps is a mistake, not a
        // request to round.
        PyObject* item = items[k].ptr();
        // bool is a subclass of int, so True would otherwise count as 1 step.
        if (PyBool_Check(item) || !PyIndex_Check(item))
            type_error(item_name("resolution", k) + " must be a whole number, not " +
                       type_name_of(items[k]));
        const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(item));
        if (!index) throw py::error_already_set();
        int overflow = 0;
        const long steps = PyLong_AsLongAndOverflow(index.ptr(), &overflow);
        // Where long has 64 bits, 2147483648 sets no overflow, so the range of int is tested as
        // well. Zero and negative counts pass through here.
        if (overflow != 0 || steps < -0x7fffffffL - 1 || steps > 0x7fffffffL)
            value_error(item_name("resolution", k) + " " + std::string(py::str(index)) +
                        " is too large");
        uv[k] = static_cast<int>(steps);
    }
    return {uv[0], uv[1]};
}

SceneFormat Arguments::format(const FormatArg& arg) const {
    const py::object& value = arg.value;
    if (py::isinstance<py::str>(value)) {
        const std::string name = value.cast<std::string>();
        SceneFormat format;
        // c_str() ends at the first NUL, so a valid name followed by a NUL and more text would
        // otherwise be accepted.
        if (name.find('\0') != std::string::npos ||
            !scenelib::format_from_name(name.c_str(), &format))
            throw SceneError(std::string(call_) + ": unknown format " +
                             std::string(py::repr(value)) + "; the formats are " +
                             joined_format_names());
        return format;
    }
    if (py::isinstance<SceneFormat>(value)) return value.cast<SceneFormat>();
    // type_error is declared noreturn, so this path needs no return value.
    type_error("format must be a format name or a SceneFormat, not " + type_name_of(value));
}

}  // namespace scenelib_python
