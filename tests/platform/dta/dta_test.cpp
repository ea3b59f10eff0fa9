// The dta program end to end: Targa frames in a scratch directory in, a
// looping animated out.gif out, read back with giflib.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "help_text.h"
#include "platform/child_process.h"
#include "platform/help_check.h"
#include "platform/interrupt.h"
#include "platform/targa_file.h"

namespace platformtest {
namespace {

using Names = std::vector<std::string>;

// unique_ptr calls this only for a non-null pointer. Closing also frees the saved images, so
// nothing taken from a Gif may be used after it goes.
struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Gif = std::unique_ptr<GifFileType, GifCloser>;

// On failure this records the error and returns null, so callers assert on the result before they
// look inside.
Gif slurp(const std::filesystem::path& path) {
    int error = 0;
    Gif gif(DGifOpenFileName(path.c_str(), &error));
    EXPECT_TRUE(gif) << GifErrorString(error);
    // Opening reads only the start of the file; DGifSlurp decodes the rest and fills SavedImages,
    // which the other helpers read. The error text is taken before reset() closes the file it
    // belongs to.
    if (gif && DGifSlurp(gif.get()) != GIF_OK) {
        ADD_FAILURE() << GifErrorString(gif->Error);
        gif.reset();
    }
    return gif;
}

Rgb pixel(const GifFileType* gif, int image, int col, int row) {
    const SavedImage& s = gif->SavedImages[image];
    // An image's own colour map takes precedence over the file's global one. col and row count
    // from the image's own corner and are not checked: in a 6 by 4 image, column 5 of row 3 is
    // index 3 * 6 + 5 = 23, the last of 24.
    const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
    const GifColorType c = map->Colors[s.RasterBits[row * s.ImageDesc.Width + col]];
    return {c.Red, c.Green, c.Blue};
}

// The application extension that makes the animation loop for ever.
bool loops_for_ever(const GifFileType* gif) {
    const SavedImage& first = gif->SavedImages[0];
    // giflib stores an extension's following data as a block of its own, so name and data are
    // neighbours in the list. The bound i + 1 keeps data inside it, and a list of none or one ends
    // the search at once.
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& name = first.ExtensionBlocks[i];
        const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
        // The length is checked before memcmp reads 11 bytes. In the data, the first byte 1 marks
        // the loop setting and the next two are the repeat count, low byte first, where 0 means
        // without end.
        if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
            std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0)
            return data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 &&
                   data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
    return false;
}

void expect_near(Rgb got, Rgb want, int tolerance) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// Colour reduction may move a colour by a few steps.
constexpr int reduction = 8;

TEST(Dta, AssemblesTheFramesInNameOrderIntoALoopingGif) {
    ScratchDir dir;
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    write_file(dir / "out000.tga", targa_bytes(solid(6, 4, red)));
    write_file(dir / "out001.tga", targa_bytes(solid(6, 4, green)));
    write_file(dir / "out002.tga", targa_bytes(solid(6, 4, blue)));
    // The shell hands the names over in its own order; dta sorts them.
    const Outcome run = run_in(dir.path(), DTA_EXE, {"out002.tga", "out000.tga", "out001.tga"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The full listing also shows that no temporary file stays behind and that the frames are
    // kept.
    EXPECT_EQ(dir.entries(), (Names{"out.gif", "out000.tga", "out001.tga", "out002.tga"}));

    const Gif gif = slurp(dir / "out.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 6);
    EXPECT_EQ(gif->SHeight, 4);
    ASSERT_EQ(gif->ImageCount, 3);
    EXPECT_TRUE(loops_for_ever(gif.get()));
    const Rgb order[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GraphicsControlBlock control;
        // The delay is in hundredths of a second, so the 10 expected below shows each frame for a
        // tenth of a second.
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 10);
        EXPECT_EQ(gif->SavedImages[i].ImageDesc.Width, 6);
        EXPECT_EQ(gif->SavedImages[i].ImageDesc.Height, 4);
        expect_near(pixel(gif.get(), i, 5, 3), order[i], reduction);
    }
}

TEST(Dta, SixtyFramesMakeSixtyImages) {
    ScratchDir dir;
    Names frames;
    for (int i = 0; i < 60; ++i) {
        char name[16];
        // The zero padding makes the order of the names the order of the numbers; without it
        // out10.tga would sort before out2.tga.
        std::snprintf(name, sizeof name, "out%03d.tga", i);
        frames.push_back(name);
        // With i up to 59, 4 * i reaches 236, so the channels stay within 0 to 255. The frames
        // compared below have reds of 0, 124 and 236, much further apart than the tolerance.
        write_file(dir / name, targa_bytes(solid(64, 64, {4 * i, 100, 255 - 4 * i})));
    }
    ASSERT_EQ(run_in(dir.path(), DTA_EXE, frames).status, 0);
    const Gif gif = slurp(dir / "out.gif");
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 60);
    for (int i : {0, 31, 59})
        expect_near(pixel(gif.get(), i, 10, 10), {4 * i, 100, 255 - 4 * i}, reduction);
}

// Targa rows may run from the bottom (descriptor 0) or from the top (bit 5)
// and pixels from the right (bit 4); the picture comes out the same.
TEST(Dta, ReadsTargaRowsInEitherOrder) {
    Picture p = solid(4, 4, {255, 0, 0});
    for (int x = 0; x < 4; ++x) p.pixels[x] = {0, 0, 255};  // top row blue
    // Pixels are stored row by row from the top, so index 4 + 3 is column 3 of row 1. The blue row
    // and the green end make the picture differ from its flipped and its mirrored image.
    p.pixels[4 + 3] = {0, 255, 0};                          // second row, right end green
    for (const unsigned char descriptor : {0x00, 0x20}) {
        SCOPED_TRACE(int(descriptor));
        ScratchDir dir;
        write_file(dir / "f.tga", targa_bytes(p, 2, 24, descriptor));
        ASSERT_EQ(run_in(dir.path(), DTA_EXE, {"f.tga"}).status, 0);
        const Gif gif = slurp(dir / "out.gif");
        ASSERT_TRUE(gif);
        expect_near(pixel(gif.get(), 0, 0, 0), {0, 0, 255}, reduction);
        expect_near(pixel(gif.get(), 0, 3, 1), {0, 255, 0}, reduction);
        expect_near(pixel(gif.get(), 0, 0, 1), {255, 0, 0}, reduction);
        expect_near(pixel(gif.get(), 0, 2, 3), {255, 0, 0}, reduction);
    }
    // Right to left: the green pixel's bytes come first in its row.
    std::string mirrored = targa_bytes(p, 2, 24, 0x20);
    // Byte 17 of the header is the descriptor; 0x30 sets bit 5 for rows from the top and bit 4 for
    // pixels from the right.
    mirrored[17] = 0x30;
    // Row 1 starts after the 18 header bytes and one row of 4 pixels of 3 bytes, at byte 30.
    const std::size_t row1 = 18 + 4 * 3;
    // Swaps the row's first pixel, bytes 30 to 32, with its last, bytes 39 to 41. That mirrors the
    // whole picture, as the two pixels between are both red and the other rows have one colour
    // each.
    std::swap_ranges(mirrored.begin() + row1, mirrored.begin() + row1 + 3,
                     mirrored.begin() + row1 + 9);
    ScratchDir dir;
    write_file(dir / "f.tga", mirrored);
    ASSERT_EQ(run_in(dir.path(), DTA_EXE, {"f.tga"}).status, 0);
    const Gif gif = slurp(dir / "out.gif");
    ASSERT_TRUE(gif);
    expect_near(pixel(gif.get(), 0, 3, 1), {0, 255, 0}, reduction);
}

TEST(Dta, FramesItCannotUse) {
    const Picture frame = solid(8, 8, {10, 20, 30});
    const std::string good = targa_bytes(frame);
    const struct {
        const char* what;
        std::string second_frame;  // beside a good out000.tga
        const char* message;
    } cases[] = {
        {"run-length coded", targa_bytes(frame, 10),
         "dta: out001.tga: is not an uncompressed true-colour Targa (colour map type 0, image type "
         "10)\n"},
        {"32 bits a pixel", targa_bytes(frame, 2, 32),
         "dta: out001.tga: has 32 bits per pixel, not 24\n"},
        {"not a Targa", "GIF89a",
         "dta: out001.tga: is not a Targa image: too short for a Targa header\n"},
        {"truncated", good.substr(0, good.size() - 1),
         "dta: out001.tga: is truncated: fewer pixels than its header promises\n"},
        {"no pixels", targa_bytes(solid(0, 8, {})), "dta: out001.tga: has no pixels (0 by 8)\n"},
        {"another size", targa_bytes(solid(8, 6, {})),
         "dta: out001.tga is 8 by 6, but out000.tga is 8 by 8\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_file(dir / "out000.tga", good);
        write_file(dir / "out001.tga", c.second_frame);
        // An earlier animation is put in place so that the listing at the end proves a failed run
        // removes it, rather than leaving it to pass for the new one.
        write_file(dir / "out.gif", "an earlier animation");
        const Outcome run = run_in(dir.path(), DTA_EXE, {"out000.tga", "out001.tga"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(dir.entries(), (Names{"out000.tga", "out001.tga"}));
    }
}

TEST(Dta, NoFramesOrFramesThatAreNotThere) {
    ScratchDir dir;
    const struct {
        Names args;
        const char* message;
        Names left;
    } cases[] = {
        // A usage error changes no file.
        {{}, "usage: dta FRAME.tga... (assembles the frames into out.gif)\n", {"out.gif"}},
        // What the shell passes on when out*.tga matches nothing.
        {{"out*.tga"}, "dta: out*.tga: cannot read it: No such file or directory\n", {}},
    };
    // Both cases share one directory, so out.gif is written anew for each. No shell runs here, and
    // the pattern reaches dta unexpanded.
    for (const auto& c : cases) {
        write_file(dir / "out.gif", "an earlier animation");
        const Outcome run = run_in(dir.path(), DTA_EXE, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(dir.entries(), c.left);
    }
}

TEST(Dta, HelpGoesToStandardOutput) { expect_help(DTA_EXE, "dta", standin::dta_help, "out.gif"); }

// Forty frames of noise, which compresses badly: the GIF reaches its file
// from the first frame on.  Stopped once bytes have reached the temporary
// file, then interrupted, dta ends by the signal and leaves neither the
// temporary file nor out.gif; started with the signal ignored, it finishes
// the GIF.
TEST(Dta, AnInterruptWhileTheGifIsWrittenLeavesNoFile) {
    Names frames;
    std::vector<std::string> bytes;
    unsigned noise = 12345;
    for (int i = 0; i < 40; ++i) {
        Picture p = solid(128, 128, {});
        for (Rgb& c : p.pixels) {
            // A fixed start value gives the same frames in every run, and unsigned arithmetic
            // wraps without undefined behaviour. The colours come from the upper bytes, since the
            // low bits of such a generator repeat after short periods.
            noise = noise * 1103515245u + 12345u;
            c = {int(noise >> 24), int(noise >> 16 & 0xff), int(noise >> 8 & 0xff)};
        }
        char name[16];
        std::snprintf(name, sizeof name, "out%03d.tga", i);
        frames.push_back(name);
        // The frames are encoded once and kept, because prepare writes the same set again for each
        // of the three cases.
        bytes.push_back(targa_bytes(p));
    }
    const auto prepare = [&](const ScratchDir& dir) {
        for (std::size_t i = 0; i < frames.size(); ++i) write_file(dir / frames[i], bytes[i]);
    };
    const struct {
        int signal;
        bool ignored;
        bool gif_left;
    } cases[] = {
        {SIGINT, false, false},
        {SIGTERM, false, false},
        {SIGINT, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? " ignored" : ""));
        const InterruptedRun run =
            interrupt_while_writing(prepare, DTA_EXE, frames, "out.gif.", c.signal, c.ignored);
        // Checked first, because a signal that came before or after the writing would make the
        // results below say nothing about an interrupted write.
        ASSERT_TRUE(run.caught_writing);
        // ended_by is the signal that ended dta, or 0 if it exited by itself; status is -1 when
        // there was no exit. An ignored signal stays ignored across exec, so that run has to end
        // with 0 in both.
        EXPECT_EQ(run.ended_by, c.ignored ? 0 : c.signal);
        EXPECT_EQ(run.status, c.ignored ? 0 : -1);
        EXPECT_EQ(run.err, "");
        Names left = frames;
        // It goes in front because the listing is compared in order, and '.' sorts before '0':
        // out.gif comes before out000.tga.
        if (c.gif_left) left.insert(left.begin(), "out.gif");
        EXPECT_EQ(run.left, left);
    }
}

TEST(Dta, OutputThatCannotBeWritten) {
    ScratchDir dir;
    write_file(dir / "out000.tga", targa_bytes(solid(2, 2, {})));
    // A directory of that name stops the output from taking its place whatever the user's
    // permissions, so the test also holds for root.
    std::filesystem::create_directory(dir / "out.gif");
    const Outcome run = run_in(dir.path(), DTA_EXE, {"out000.tga"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dta: cannot write out.gif: Is a directory\n");
    // The directory is still there, and no temporary file is left beside it.
    EXPECT_EQ(dir.entries(), (Names{"out.gif", "out000.tga"}));
}

// Frames named with a directory get their animation beside them.
TEST(Dta, WritesTheGifBesideTheFrames) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "frames");
    write_file(dir / "frames/out000.tga", targa_bytes(solid(2, 2, {})));
    ASSERT_EQ(run_in(dir.path(), DTA_EXE, {"frames/out000.tga"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "frames/out.gif"));
    // The working directory holds nothing but frames, so neither the GIF nor a temporary file was
    // left there.
    EXPECT_EQ(dir.entries(), Names{"frames"});
}

}  // namespace
}  // namespace platformtest
