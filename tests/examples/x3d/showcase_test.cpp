// scenedemo's showcase in X3D, drawn by X_ITE through examples/x3d/view.html,
// held against POV-Ray's picture of the same scene in its 2.0 syntax: the
// same outline and colours, not mirrored.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "examples/masks.h"
#include "examples/x3d/browser.h"
#include "support/programs.h"

namespace x3dtest {
namespace {

using demotest::PictureAgreement;
using platformtest::Picture;
using platformtest::Rgb;
using platformtest::ScratchDir;

// scenedemo's camera writes this size.
constexpr int width = 320, height = 240;

std::string scenedemo_text(const std::string& format) {
    ScratchDir dir;
    const demotest::ProgramRun run = demotest::run_program(dir.path(), SCENEDEMO_EXE, {format});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// POV-Ray's picture without antialiasing: its background (the formats'
// background statement has no POV-Ray text) is exactly black.  HOME in
// the scratch directory keeps the developer's POV-Ray settings out.
Picture povray_picture(const std::string& povray, const std::string& text) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / ".povray/3.7");
    platformtest::write_file(dir / ".povray/3.7/povray.conf", "");
    platformtest::write_file(dir / "scene.pov", text);
    const demotest::ProgramRun run =
        demotest::run_program(dir.path(), povray,
                              {"+Iscene.pov", "+Oout.tga", "+FT", "+W" + std::to_string(width),
                               "+H" + std::to_string(height), "-D", "-V"},
                              {{"HOME", dir.path().string()}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return platformtest::read_targa(dir / "out.tga");
}

// X3D's sky is the showcase's background colour, (0.1, 0.15, 0.3); the
// browser's colour conversion may move it by a step.
bool sky(const Rgb& p) {
    const Rgb expected = {26, 38, 77};
    return std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 &&
           std::abs(p.b - expected.b) <= 2;
}

bool black(const Rgb& p) { return p.r == 0 && p.g == 0 && p.b == 0; }

// X3D's points are the library's mirrored into X3D's frame: X_ITE shows
// POV-Ray's picture as it is, the objects where POV-Ray has them and of
// their colours.  Its mirror image would cover nearly the same pixels (the
// floor fills the frame's middle), but its colours fail.
TEST(X3dShowcase, ShowsPovraysPictureUnmirrored) {
    X3DTEST_REQUIRE_BROWSER();
    DEMOTEST_REQUIRE_PROGRAM(povray, "povray", "povray");
    const BrowserPicture x3d = draw_in_browser(scenedemo_text("x3d"), width, height);
    ASSERT_EQ(x3d.error, "");
    const Picture pov = povray_picture(povray, scenedemo_text("povray2"));
    std::printf("pictures kept in %s and %s\n", keep_picture(x3d.image, "x3d_showcase").c_str(),
                keep_picture(pov, "x3d_showcase_povray").c_str());
    ASSERT_EQ(x3d.image.width, width);
    ASSERT_EQ(x3d.image.height, height);
    ASSERT_EQ(pov.width, width);
    ASSERT_EQ(pov.height, height);

    const auto object = [](const Rgb& p) { return !sky(p); };
    const auto povray_object = [](const Rgb& p) { return !black(p); };
    const PictureAgreement same =
        demotest::expect_povrays_picture(x3d.image, object, pov, povray_object, "X3D");
    // The floor and the objects fill most of the frame, and the sky the
    // rest, so the agreement is not that of two empty pictures.
    EXPECT_GT(same.masks.in_second, width * height / 3);
    EXPECT_LT(same.masks.in_second, width * height * 9 / 10);
}

}  // namespace
}  // namespace x3dtest
