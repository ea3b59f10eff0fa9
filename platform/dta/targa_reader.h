// Reads the uncompressed 24-bit Targa images that the polyray stand-in
// writes; every other kind of Targa is refused with a reason.
#pragma once

#include <string>
#include <vector>

namespace dta {

constexpr int max_frame_side = 4096;

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows from the top, three bytes a pixel
};

// Returns an empty string on success, else why the file cannot be used
// (without the file name).
std::string read_targa(const std::string& path, Frame& frame);

}  // namespace dta
