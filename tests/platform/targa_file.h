// A minimal reader and writer of uncompressed 24-bit Targa images for the
// tests of the stand-in programs, written from the format, not from the
// programs under test.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace platformtest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // rows from the top
    Rgb at(int col, int row) const { return pixels[static_cast<std::size_t>(row) * width + col]; }
};

// An empty picture when the file is not an uncompressed 24-bit Targa.
inline Picture read_targa(const std::filesystem::path& path) {
    const std::string d = read_file(path);
    Picture p;
    if (d.size() < 18) return p;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(d[i]); };
    if (byte(1) != 0 || byte(2) != 2 || byte(16) != 24) return p;
    const int w = byte(12) | byte(13) << 8, h = byte(14) | byte(15) << 8;
    const std::size_t start = 18 + byte(0);
    if (d.size() < start + static_cast<std::size_t>(w) * h * 3) return p;
    const bool top_first = (byte(17) & 0x20) != 0;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t k =
                start + (static_cast<std::size_t>(top_first ? y : h - 1 - y) * w + x) * 3;
            p.pixels[static_cast<std::size_t>(y) * w + x] = {byte(k + 2), byte(k + 1), byte(k)};
        }
    return p;
}

// Header bytes can be overridden to make files of other kinds.
inline std::string targa_bytes(const Picture& p, unsigned char image_type = 2,
                               unsigned char depth = 24, unsigned char descriptor = 0) {
    std::string d(18, '\0');
    d[2] = static_cast<char>(image_type);
    d[12] = static_cast<char>(p.width & 0xff);
    d[13] = static_cast<char>(p.width >> 8);
    d[14] = static_cast<char>(p.height & 0xff);
    d[15] = static_cast<char>(p.height >> 8);
    d[16] = static_cast<char>(depth);
    d[17] = static_cast<char>(descriptor);
    const bool top_first = (descriptor & 0x20) != 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgb c = p.at(x, top_first ? y : p.height - 1 - y);
            d += static_cast<char>(c.b);
            d += static_cast<char>(c.g);
            d += static_cast<char>(c.r);
        }
    return d;
}

inline Picture solid(int width, int height, Rgb colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * height, colour);
    return p;
}

}  // namespace platformtest
