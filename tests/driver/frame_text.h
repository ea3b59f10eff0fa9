// The text of one frame as write_frame writes it, for the driver tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/frame.h"
#include "scenelib/output.h"
#include "support/frame_text.h"

namespace drivertest {

using scenetest::floor_polygon;
using scenetest::floor_surface;
using scenetest::frame_header;
using scenetest::object_surface;

// The frame's text with the surface counter at first_name beforehand.
inline std::string frame_text(double lat_exponent, double lon_exponent, std::uint64_t first_name) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&buffer, &size);
    scenelib::output_context.surface_counter = first_name;
    write_frame(file, lat_exponent, lon_exponent);
    scenelib::set_output_stream(nullptr);
    scenelib::set_surface_name(nullptr);
    std::fclose(file);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

struct Patch {
    double corner[3][3];
    double normal[3][3];
    std::string name;
};

// Reads one Polyray patch line; false if the line is not one.
inline bool parse_patch(const std::string& line, Patch* patch) {
    double* c[3] = {patch->corner[0], patch->corner[1], patch->corner[2]};
    double* n[3] = {patch->normal[0], patch->normal[1], patch->normal[2]};
    char name[64] = {0};
    int end = 0;
    const int got = std::sscanf(
        line.c_str(),
        "object { patch <%lf, %lf, %lf>, <%lf, %lf, %lf>, <%lf, %lf, %lf>, <%lf, %lf, %lf>, "
        "<%lf, %lf, %lf>, <%lf, %lf, %lf> %63s }%n",
        &c[0][0], &c[0][1], &c[0][2], &n[0][0], &n[0][1], &n[0][2], &c[1][0], &c[1][1], &c[1][2],
        &n[1][0], &n[1][1], &n[1][2], &c[2][0], &c[2][1], &c[2][2], &n[2][0], &n[2][1], &n[2][2],
        name, &end);
    patch->name = name;
    return got == 19 && static_cast<std::size_t>(end) == line.size();
}

}  // namespace drivertest
