#include "targa.h"

#include <vector>

namespace polyray {

bool write_targa(std::FILE* out, const Image& image) {
    unsigned char header[18] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = static_cast<unsigned char>(image.width & 0xff);
    header[13] = static_cast<unsigned char>(image.width >> 8);
    header[14] = static_cast<unsigned char>(image.height & 0xff);
    header[15] = static_cast<unsigned char>(image.height >> 8);
    header[16] = 24;
    // Descriptor bit 5: the first row is the top one, as the image holds
    // its rows and as the Polyray renderer and POV-Ray write theirs; a
    // viewer that does not look at the origin bits (ImageMagick 6's convert
    // without -auto-orient) shows a bottom-first file upside down.
    header[17] = 0x20;
    if (std::fwrite(header, 1, sizeof header, out) != sizeof header) return false;

    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
    std::vector<unsigned char> row(row_bytes);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* src = image.rgb.data() + static_cast<std::size_t>(y) * row_bytes;
        for (std::size_t x = 0; x < row_bytes; x += 3) {
            row[x] = src[x + 2];
            row[x + 1] = src[x + 1];
            row[x + 2] = src[x];
        }
        if (std::fwrite(row.data(), 1, row_bytes, out) != row_bytes) return false;
    }
    return true;
}

}  // namespace polyray
