// Ray-traces a scene through its viewpoint.
#pragma once

#include <vector>

#include "scene.h"

namespace polyray {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows from the top, three bytes a pixel
};

// Rays bounce at most this often off mirrors and through transparent surfaces.
constexpr int max_trace_depth = 5;

Image render(const Scene& scene);

// The exponent of the Phong highlight for a microfacet angle in degrees: the
// highlight falls to half its height at twice that angle.  This is the same
// relation our library uses to turn the angle into a Phong size for the
// formats that want an exponent, so one surface shades alike in all of them.
double phong_exponent(double angle_degrees);

}  // namespace polyray
