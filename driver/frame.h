// One frame of the superquadric animation as a Polyray scene.
#pragma once

#include <cstdio>

// Writes the whole scene of one frame to stream (null: standard output):
// camera, black background, three lights, the floor with its surface and
// the superquadric with the given exponents.  The stream stays selected in
// the library afterwards; it is neither opened nor closed here.
void write_frame(std::FILE* stream, double lat_exponent, double lon_exponent);
