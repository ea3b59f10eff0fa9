/*
 * Loads a whole Targa file into a Frame, in two stages. The header is checked first, and each kind
 * of unusable file returns its own reason; then the pixels are read in one piece and rearranged,
 * so that rows run from the top, pixels from the left and bytes as red, green, blue. The frame is
 * not touched until the pixels have been read in full, so a refused file leaves it as it was.
 */
#include "targa_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dta {
namespace {

// Closes the file on every way out of read_targa, early returns included.
struct File {
    std::FILE* f;
    ~File() {
        if (f) std::fclose(f);
    }
};

// Low byte first: 0x40, 0x01 gives 64 + 256 = 320.
int little_endian16(const unsigned char* p) { return p[0] | (p[1] << 8); }

}  // namespace

std::string read_targa(const std::string& path, Frame& frame) {
    File in{std::fopen(path.c_str(), "rb")};
    if (!in.f) return std::string("cannot read it: ") + std::strerror(errno);

    unsigned char header[18];
    if (std::fread(header, 1, sizeof header, in.f) != sizeof header)
        return "is not a Targa image: too short for a Targa header";
    const int id_length = header[0];
    const int colour_map_type = header[1];
    const int image_type = header[2];
    const int width = little_endian16(header + 12);
    const int height = little_endian16(header + 14);
    const int depth = header[16];
    const int descriptor = header[17];
    if (colour_map_type != 0 || image_type != 2)
        return "is not an uncompressed true-colour Targa (colour map type " +
               std::to_string(colour_map_type) + ", image type " + std::to_string(image_type) + ")";
    if (depth != 24) return "has " + std::to_string(depth) + " bits per pixel, not 24";
    if (width == 0 || height == 0)
        return "has no pixels (" + std::to_string(width) + " by " + std::to_string(height) + ")";
    // Also bounds the buffers below: 4096 by 4096 at three bytes a pixel is 50331648 bytes each.
    if (width > max_frame_side || height > max_frame_side)
        return "is " + std::to_string(width) + " by " + std::to_string(height) +
               ", beyond the limit of " + std::to_string(max_frame_side) + " by " +
               std::to_string(max_frame_side);
    // With no colour map, the pixels follow the ID field directly. Seeking past the end can
    // succeed, so a short file may be noticed only by the read below.
    if (std::fseek(in.f, id_length, SEEK_CUR) != 0) return "is truncated";

    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> bgr(row_bytes * static_cast<std::size_t>(height));
    if (std::fread(bgr.data(), 1, bgr.size(), in.f) != bgr.size())
        return "is truncated: fewer pixels than its header promises";

    // Bit 5 of the descriptor puts the first row at the top, bit 4 the
    // first pixel of a row at the right.
    const bool top_first = (descriptor & 0x20) != 0;
    const bool right_first = (descriptor & 0x10) != 0;
    frame.width = width;
    frame.height = height;
    frame.rgb.assign(bgr.size(), 0);
    // Walks the output from the top left and picks the matching source: with three rows stored
    // bottom first, y = 0 reads stored row 2.
    for (int y = 0; y < height; ++y) {
        const unsigned char* src =
            bgr.data() + static_cast<std::size_t>(top_first ? y : height - 1 - y) * row_bytes;
        unsigned char* dst = frame.rgb.data() + static_cast<std::size_t>(y) * row_bytes;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p =
                src + static_cast<std::size_t>(right_first ? width - 1 - x : x) * 3;
            // Stored as blue, green, red, hence the swapped ends.
            dst[x * 3] = p[2];
            dst[x * 3 + 1] = p[1];
            dst[x * 3 + 2] = p[0];
        }
    }
    return {};
}

}  // namespace dta
