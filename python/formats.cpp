/*
 * Registers the read-only class FormatInfo and the function formats() on the module. The class
 * comes first, so that the function's signature can name its Python type. pybind11/stl.h is what
 * turns the returned vectors into Python lists.
 */
#include "python/formats.h"

#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "scenelib/scenelib.h"

namespace py = pybind11;

namespace scenelib_python {

void bind_formats(py::module_& module) {
    using scenelib::FormatInfo;
    py::class_<FormatInfo>(module, "FormatInfo",
                           "What a format is, as its readers see it (read-only).")
        .def_readonly("code", &FormatInfo::code, "The format's SceneFormat.")
        .def_readonly("name", &FormatInfo::name, "Its name, as format_names() spells it.")
        .def_readonly("extension", &FormatInfo::extension,
                      "The ending of its file's name, with the dot ('.pov'); '' for the format\n"
                      "none, which writes no scene.")
        .def_readonly("right_handed", &FormatInfo::right_handed,
                      "Whether the file's own frame is right-handed.")
        .def_readonly("mirrored", &FormatInfo::mirrored,
                      "Whether its readers show the mirror image of POV-Ray's picture of the\n"
                      "same scene (the caller's coordinates go unchanged into a right-handed\n"
                      "frame).")
        .def_readonly("binary", &FormatInfo::binary, "Whether the scene is bytes, not text.")
        .def_property_readonly(
            "leaves_out",
            [](const FormatInfo& f) {
                std::vector<std::string> names;
                // Splits the text at each ", ". For "light, surface" the comma is at 5: "light" is
                // stored and the rest starts at 7; "surface" has no comma, so substr takes it
                // whole and the empty rest ends the loop. Empty text gives an empty list.
                for (std::string rest = f.leaves_out; !rest.empty();) {
                    const std::size_t comma = rest.find(", ");
                    names.push_back(rest.substr(0, comma));
                    // npos must be tested first: npos + 2 wraps round to 1, and the last name
                    // would be split again without its first letter.
                    rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
                }
                return names;
            },
            "The SceneWriter calls of which the format states nothing ('viewpoint',\n"
            "'light', 'background', 'surface'), in that order; [] where it states every one.")
        .def("__repr__", [](const FormatInfo& f) {
            return std::string("<scenelib.FormatInfo ") + f.name + ">";
        });
    module.def("formats", &scenelib::all_formats,
               "Every format's FormatInfo, in the order of their codes.");
}

}  // namespace scenelib_python
