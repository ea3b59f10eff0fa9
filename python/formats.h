// The module's description of the formats: scenelib.formats().
#pragma once

#include <pybind11/pybind11.h>

namespace scenelib_python {

void bind_formats(pybind11::module_& module);

}  // namespace scenelib_python
