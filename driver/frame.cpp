/*
 * Builds one animation frame through the library's module-wide writers. write_frame selects the
 * stream, format and mesh resolution before it writes anything, then gives each object right after
 * its surface. write_frame_file runs it on a file of its own and turns stream failures into an
 * errno, while frame_exponents computes the shape a caller passes in.
 */
#include "driver/frame.h"

#include <cerrno>
#include <cmath>
#include <cstdint>

#include "scenelib/scenelib.h"

using namespace scenelib;

namespace {

// Resolution of every mesh, in both directions.
constexpr std::int16_t mesh_resolution = 4;

}  // namespace

void write_frame(std::FILE* stream, double lat_exponent, double lon_exponent, SceneFormat format) {
    // The object's radius; the floor lies at -size, touching its south pole.
    const double size = 1.5;
    const double floor_half_width = 20.0 * size;
    // About 0.577 for each of the three lights, so that their squares add up to 1.
    const double brightness = 1.0 / std::sqrt(3.0);

    set_output_stream(stream);
    set_output_format(format);
    set_mesh_resolution(mesh_resolution, mesh_resolution);

    const Vec4 from = {1.0, 5.0, 1.5, 1.0};
    const Vec4 at = {0.0, 0.0, 0.0, 1.0};
    Vec4 up = {0.0, 0.0, 1.0, 0.0};
    write_viewpoint(&from, &at, &up, 45.0, 1.0, 0.01, 64, 64);

    const Vec4 black = {0.0, 0.0, 0.0, 0.0};
    write_background(&black);

    const Light lights[3] = {
        {4.0, 3.0, 2.0, brightness},
        {1.0, -4.0, 4.0, brightness},
        {-3.0, 1.0, 5.0, brightness},
    };
    for (const Light& light : lights) write_light(&light);

    const Vec4 floor_color = {1.0, 0.75, 0.33, 0.0};
    write_surface(&floor_color, 0.2, 0.8, 0.0, 0.0, 0.0, 0.0, 1.0);
    const double w = floor_half_width;
    // Counter-clockwise seen from above: a 60 by 60 square at z = -1.5.
    const Vec4 floor[4] = {
        {w, w, -size, 1.0},
        {-w, w, -size, 1.0},
        {-w, -w, -size, 1.0},
        {w, -w, -size, 1.0},
    };
    write_polygon(4, floor);

    const Vec4 object_color = {1.0, 0.5, 0.8, 0.0};
    write_surface(&object_color, 0.2, 0.7, 0.0, 0.3, 5.0, 0.0, 1.0);
    const Vec4 centre = {0.0, 0.0, 0.0, 1.0};
    write_superquadric(&centre, size, size, size, lat_exponent, lon_exponent);
}

int write_frame_file(const char* path, double lat_exponent, double lon_exponent,
                     const char** failed_step) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        *failed_step = "open";
        return errno;
    }
    write_frame(file, lat_exponent, lon_exponent);
    set_output_stream(nullptr);
    // The library ignores the results of its writes: the stream's error
    // flag, the final flush and the close tell whether the text arrived.
    errno = 0;
    int error = 0;
    // A write that failed earlier may leave only the error flag, its errno wiped by the reset
    // above; EIO then stands in.
    if (std::fflush(file) != 0 || std::ferror(file)) error = errno != 0 ? errno : EIO;
    errno = 0;
    // fclose is tested first so that the file is closed even after an error, whose code is kept.
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    *failed_step = "write";
    // The step is set on success too, so only a nonzero result gives it meaning.
    return error;
}

void frame_exponents(int k, int i, int n, double* lat_exponent, double* lon_exponent) {
    const double di = i, dn = n;
    double lat = 0.0, lon = 0.0;
    // At i = n each sequence would reach the pair the next one starts from, and the last returns
    // to (1, 1), closing the loop. With n = 10, sequence 0 stops at 2.8 and sequence 1 opens at 3.
    switch (k) {
    case 0:
        lat = (di * 2.0) / dn + 1.0;
        lon = lat;
        break;
    case 1:
        lat = 3.0;
        lon = 3.0 - (di * 2.0) / dn;
        break;
    case 2:
        lat = 3.0 - (di * 3.0) / dn;
        lon = 1.0;
        break;
    case 3:
        lat = 0.0;
        lon = 1.0 - di / dn;
        break;
    case 4:
        lat = di / dn;
        lon = 0.0;
        break;
    default:
        lat = 1.0;
        lon = di / dn;
        break;
    }
    *lat_exponent = lat;
    *lon_exponent = lon;
}
