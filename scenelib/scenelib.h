// scenelib: writes ray-tracing scenes in the formats of many renderers.
//
// Two ways to write a scene, the same text either way:
//
// - A SceneWriter (scenelib/scene_writer.h) is one scene: its stream, format, current
//   surface name, surface counter and mesh resolution are its own.  Its
//   members take vectors by value or reference, and a call that cannot go
//   on throws a SceneError and writes nothing of itself.  Pick it for new
//   code, for several scenes at once (one writer per scene, one thread
//   each if need be) and wherever the program must survive a bad call.
// - The module-wide functions (scenelib/module_wide.h) share
//   one module-wide writer whose setters change it for every later call;
//   a call that cannot go on writes one line and ends the process with
//   status 1.  They suit a program that writes one scene at a time on one
//   thread and keeps its surface names running across scenes, as the
//   animation driver does.  They are not safe to call from two threads.
//
// Numbers are written as C "%g" (six significant digits) in the C locale
// whatever locale the host program has selected; counts as "%d".  Each
// call hands its text to the stream when it ends (a large mesh in pieces
// as it goes); the library never opens, flushes or closes a stream.
#pragma once

#include "scenelib/mesh.h"
#include "scenelib/module_wide.h"
#include "scenelib/scene_writer.h"
#include "vecmath/vecmath.h"

namespace scenelib {

using vecmath::mat_direction_frame;
using vecmath::mat_identity;
using vecmath::mat_multiply;
using vecmath::mat_print;
using vecmath::mat_rotation_axis;
using vecmath::mat_rotation_xyz;
using vecmath::mat_scale;
using vecmath::mat_translation;
using vecmath::mat_zero;
using vecmath::random_gaussian;
using vecmath::vec_normalize;
using vecmath::vec_quarter_turn;
using vecmath::vec_transform;

}  // namespace scenelib
