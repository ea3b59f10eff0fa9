// Writes frames as an animated GIF that loops for ever, with giflib doing
// the encoding and the reduction of each frame to 256 colours.
#pragma once

#include <stdexcept>

#include "targa_reader.h"

struct GifFileType;

namespace dta {

// Centiseconds each frame is shown: about ten frames a second.
constexpr int frame_delay = 10;

struct GifError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class GifAnimation {
public:
    // Takes over the open file descriptor `fd`; every frame must have the
    // given size.  Throws GifError.
    GifAnimation(int fd, int width, int height);
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    void add(const Frame& frame);
    // Writes the trailer and closes the file; throws GifError if any of it
    // failed to reach the file.
    void finish();

private:
    GifFileType* gif_ = nullptr;
};

}  // namespace dta
