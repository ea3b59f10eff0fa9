// Ray-traces a scene through its viewpoint.
#pragma once

#include <cstdint>
#include <functional>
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

struct RenderOptions {
    // Rows are shared out among this many threads; 0 means one for each
    // hardware thread.  The picture is the same for every count.
    unsigned threads = 0;
    // Called on the calling thread after each row it finishes and once at
    // the end, with the number of rows done by all threads so far.
    std::function<void(int rows_done, int rows)> progress;
    // When set, receives the number of rays traced: primary, shadow,
    // reflected and transmitted.
    std::uint64_t* rays = nullptr;
};

Image render(const Scene& scene, const RenderOptions& options = {});

// The exponent of the Phong highlight for a microfacet angle in degrees: the
// highlight falls to half its height at twice that angle.  This is the same
// relation our library uses to turn the angle into a Phong size for the
// formats that want an exponent, so one surface shades alike in all of them.
double phong_exponent(double angle_degrees);

}  // namespace polyray
