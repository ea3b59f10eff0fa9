// The module's meshes: scenelib.Mesh with numpy arrays over the C++ Mesh,
// the shapes' mesh functions, and the conversion of a caller's arrays.
#pragma once

#include <pybind11/pybind11.h>

#include "scenelib/scenelib.h"

namespace scenelib_python {

void bind_meshes(pybind11::module_& module);

// The Mesh of SceneWriter.mesh's arguments: a scenelib.Mesh alone, or
// positions, normals and triangles as arrays (anything numpy takes) of
// shapes (n, 3), (n, 3) and (m, 3).
scenelib::Mesh mesh_argument(const pybind11::handle& mesh_or_positions,
                             const pybind11::handle& normals, const pybind11::handle& triangles);

}  // namespace scenelib_python
