// Writes an image as an uncompressed 24-bit Targa, rows from the top.
#pragma once

#include <cstdio>

#include "render.h"

namespace polyray {

// True when every byte reached the stream.
bool write_targa(std::FILE* out, const Image& image);

}  // namespace polyray
