// The showcase scene of scenedemo, written through a SceneWriter: every
// writer of the library appears.  Shared with the tests, which write it
// from many threads at once.
#pragma once

#include "scenelib/scenelib.h"

namespace showcase {

// Camera, background, lights, surfaces, a floor polygon, a smooth patch, a
// box, a superquadric, and the four curved primitives (cone, cylinder,
// sphere, torus) twice: in the back row in the format's own statement
// where it has one, in the front row as the library's triangle mesh.
void write_showcase(scenelib::SceneWriter& scene);

// Only the front row's sphere mesh and the superquadric, white on black
// through a square 128 by 128 camera: the scene in which two renderers can
// be held against each other pixel by pixel.
void write_meshes_only(scenelib::SceneWriter& scene);

}  // namespace showcase
