// One frame of the superquadric animation as a Polyray scene.
#pragma once

#include <cstdio>

#include "scenelib/scenelib.h"

// Writes the whole scene of one frame to stream (null: standard output):
// camera, black background, three lights, the floor with its surface and
// the superquadric with the given exponents.  The stream stays selected in
// the library afterwards; it is neither opened nor closed here.  The
// animation is Polyray text; another format gives the same scene to other
// renderers, for comparing them.
void write_frame(std::FILE* stream, double lat_exponent, double lon_exponent,
                 scenelib::SceneFormat format = scenelib::SceneFormat::polyray);

// Writes the frame's scene into the file at path, created or emptied, and
// closes it.  Standard output is selected in the library again before the
// close, so the library never holds a closed stream.  Returns 0 when the
// whole text arrived; otherwise the errno of the step that failed, and
// *failed_step says which: "open" or "write".
int write_frame_file(const char* path, double lat_exponent, double lon_exponent,
                     const char** failed_step);

// The two exponents of step i of sequence k (0 to 5), each sequence having
// n steps, evaluated in double arithmetic exactly as the animation defines
// them: sequence 0 grows both from 1 towards 3, 1 shrinks the longitude's
// back, 2 the latitude's towards 0.3, 3 the longitude's from 1 towards 0,
// 4 grows the latitude's from 0, and 5 the longitude's at latitude 1.
void frame_exponents(int k, int i, int n, double* lat_exponent, double* lon_exponent);
