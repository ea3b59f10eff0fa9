// scenedemo's showcase in glb, drawn by three.js through
// examples/gltf/view.html, held against POV-Ray's picture of the same scene
// in its 2.0 syntax: the same outline and colours, not mirrored, and the
// floor about as bright.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "examples/gltf/gltf_test.h"

namespace gltftest {
namespace {

using demotest::PictureAgreement;
using platformtest::Picture;
using platformtest::Rgb;
using scenetest::ScratchDir;

// scenedemo's camera writes this size.
constexpr int width = 320, height = 240;

// POV-Ray's picture without antialiasing: its background (the formats'
// background statement has no POV-Ray text) is exactly black.  HOME in
// the scratch directory keeps the developer's POV-Ray settings out.
Picture povray_picture(const std::string& povray, const std::string& text) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / ".povray/3.7");
    scenetest::write_file(dir / ".povray/3.7/povray.conf", "");
    scenetest::write_file(dir / "scene.pov", text);
    const demotest::ProgramRun run =
        demotest::run_program(dir.path(), povray,
                              {"+Iscene.pov", "+Oout.tga", "+FT", "+W" + std::to_string(width),
                               "+H" + std::to_string(height), "-D", "-V"},
                              {{"HOME", dir.path().string()}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return platformtest::read_targa(dir / "out.tga");
}

// The showcase's background, (0.1, 0.15, 0.3), as the other formats'
// readers show it (the browser's encoding of the linear colour may move it
// by a step).
bool sky(const Rgb& p) {
    const Rgb expected = {26, 38, 77};
    return std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 &&
           std::abs(p.b - expected.b) <= 2;
}

bool black(const Rgb& p) { return p.r == 0 && p.g == 0 && p.b == 0; }

double brightness(const Rgb& p) { return (p.r + p.g + p.b) / 3.0; }

// glb's root mirrors the library's coordinates, which are POV-Ray's, into
// glTF's frame: three.js shows POV-Ray's picture as it is, the objects
// where POV-Ray has them and of their colours.  Its mirror image would
// cover nearly the same pixels (the floor fills the frame's middle), but
// its colours fail.
TEST(GlbShowcase, ShowsPovraysPictureUnmirroredAndLightsTheFloorAlike) {
    BROWSERTEST_REQUIRE_PAGE(gltf_page());
    DEMOTEST_REQUIRE_PROGRAM(povray, "povray", "povray");
    const browsertest::BrowserPicture glb =
        browsertest::draw_in_browser(gltf_page(), scenedemo_output({"glb"}), width, height);
    ASSERT_EQ(glb.error, "");
    const Picture pov = povray_picture(povray, scenedemo_output({"povray2"}));
    std::printf("pictures kept in %s and %s\n",
                browsertest::keep_picture(glb.image, "gltf_showcase").c_str(),
                browsertest::keep_picture(pov, "gltf_showcase_povray").c_str());
    ASSERT_EQ(glb.image.width, width);
    ASSERT_EQ(glb.image.height, height);
    ASSERT_EQ(pov.width, width);
    ASSERT_EQ(pov.height, height);

    const auto object = [](const Rgb& p) { return !sky(p); };
    const auto povray_object = [](const Rgb& p) { return !black(p); };
    const PictureAgreement same =
        demotest::expect_povrays_picture(glb.image, object, pov, povray_object, "glb");
    // The floor and the objects fill most of the frame, and the sky the
    // rest, so the agreement is not that of two empty pictures.
    EXPECT_GT(same.masks.in_second, width * height / 3);
    EXPECT_LT(same.masks.in_second, width * height * 9 / 10);

    // The floor's open stretch in front of the objects, below their
    // shadows and above the floor's front edge, where both pictures show
    // the floor alone.
    double glb_sum = 0, pov_sum = 0;
    int count = 0;
    for (int row = height * 3 / 4; row < height * 7 / 8; ++row)
        for (int col = width / 8; col < width * 7 / 8; ++col) {
            glb_sum += brightness(glb.image.at(col, row));
            pov_sum += brightness(pov.at(col, row));
            ++count;
        }
    const double glb_floor = glb_sum / count, pov_floor = pov_sum / count;
    RecordProperty("floor_brightness_ratio", std::to_string(glb_floor / pov_floor));
    std::printf("the floor's front: %.1f (glb), %.1f (POV-Ray) of 255\n", glb_floor, pov_floor);
    EXPECT_NEAR(glb_floor / pov_floor, 1.0, 0.2);
}

}  // namespace
}  // namespace gltftest
