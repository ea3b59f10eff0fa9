/*
 * Turns RGB frames into a looping GIF through one giflib handle, opened by the constructor and
 * given up by finish, so finish comes last. The screen size and the loop extension are written
 * once, ahead of the frames. For each frame, add then writes the delay, an image description with
 * its own palette, and the pixel rows, in that order. A giflib failure surfaces as GifError.
 */
#include "gif_writer.h"

#include <gif_lib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace dta {
namespace {

[[noreturn]] void fail(const char* what, int code) {
    const char* reason = GifErrorString(code);
    throw GifError(std::string(what) + ": " + (reason ? reason : "unknown giflib error"));
}

// Takes the error code from the handle, so it suits only calls that leave the handle open; finish
// gets its code another way.
void check(GifFileType* gif, int status, const char* what) {
    if (status != GIF_OK) fail(what, gif->Error);
}

// The application extension that makes viewers loop the animation: block
// "NETSCAPE2.0", then sub-block 1 with a loop count of 0, meaning for ever.
void put_loop_extension(GifFileType* gif) {
    // Spelled as single characters so that sizeof gives 11, with no terminating zero.
    static const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    check(gif, EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE),
          "cannot write the loop extension");
    check(gif, EGifPutExtensionBlock(gif, sizeof name, name), "cannot write the loop extension");
    check(gif, EGifPutExtensionBlock(gif, sizeof loop, loop), "cannot write the loop extension");
    check(gif, EGifPutExtensionTrailer(gif), "cannot write the loop extension");
}

}  // namespace

GifAnimation::GifAnimation(int fd, int width, int height) {
    int code = 0;
    gif_ = EGifOpenFileHandle(fd, &code);
    if (!gif_) {
        ::close(fd);
        fail("cannot start the GIF", code);
    }
    // Must precede the screen description, which writes the version into the header; extension
    // blocks belong to GIF89a.
    EGifSetGifVersion(gif_, true);
    // No global colour map: every frame carries the palette made for it.
    check(gif_, EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr),
          "cannot write the GIF screen");
    put_loop_extension(gif_);
}

// Reached with a handle still set when an exception cut the writing short; the result of the close
// is dropped, as a destructor must not throw.
GifAnimation::~GifAnimation() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

void GifAnimation::add(const Frame& frame) {
    const std::size_t n =
        static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    // The quantizer wants separate planes: pixels 1,2,3 and 4,5,6 become red 1,4, green 2,5 and
    // blue 3,6.
    std::vector<GifByteType> red(n), green(n), blue(n), indices(n);
    for (std::size_t i = 0; i < n; ++i) {
        red[i] = frame.rgb[3 * i];
        green[i] = frame.rgb[3 * i + 1];
        blue[i] = frame.rgb[3 * i + 2];
    }
    int colours = 256;
    GifColorType palette[256] = {};
    if (GifQuantizeBuffer(static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height),
                          &colours, red.data(), green.data(), blue.data(), indices.data(),
                          palette) != GIF_OK)
        throw GifError("cannot reduce a frame to 256 colours");

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = frame_delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType control_bytes[4];
    const auto control_size = EGifGCBToExtension(&control, control_bytes);
    check(gif_,
          EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(control_size),
                           control_bytes),
          "cannot write a frame's delay");

    // A colour map's size must be a power of two, so all 256 entries go in even if the quantizer
    // used fewer.
    ColorMapObject* map = GifMakeMapObject(256, palette);
    if (!map) throw GifError("cannot write a frame: out of memory");
    // The status is checked only after the map is freed, because check throws.
    const int status = EGifPutImageDesc(gif_, 0, 0, frame.width, frame.height, false, map);
    GifFreeMapObject(map);  // the image description keeps a copy
    check(gif_, status, "cannot write a frame");
    for (int y = 0; y < frame.height; ++y)
        check(gif_,
              EGifPutLine(gif_, indices.data() + static_cast<std::size_t>(y) * frame.width,
                          frame.width),
              "cannot write a frame");
}

void GifAnimation::finish() {
    int code = 0;
    GifFileType* gif = gif_;
    // Cleared before closing, so that the destructor does not close the handle again if fail
    // throws.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &code) != GIF_OK) fail("cannot finish the GIF", code);
}

}  // namespace dta
