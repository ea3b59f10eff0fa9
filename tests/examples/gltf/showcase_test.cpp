// scenedemo's showcase in glb, drawn by three.js through
// examples/gltf/view.html, held against POV-Ray's picture of the same scene
// in its 2.0 syntax: the same outline and colours, not mirrored, and the
// floor about as bright.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "examples/browser/pictures.h"
#include "examples/gltf/gltf_test.h"
#include "examples/scenedemo_runs.h"

namespace gltftest {
namespace {

using platformtest::Picture;
using platformtest::Rgb;

// scenedemo's camera writes this size.
constexpr int width = 320, height = 240;

double brightness(const Rgb& p) { return (p.r + p.g + p.b) / 3.0; }

// glb holds the library's coordinates, which are POV-Ray's, mirrored into
// glTF's frame: three.js shows POV-Ray's picture as it is, the objects
// where POV-Ray has them and of their colours.  Its mirror image would
// cover nearly the same pixels (the floor fills the frame's middle), but
// its colours fail.
TEST(GlbShowcase, ShowsPovraysPictureUnmirroredAndLightsTheFloorAlike) {
    BROWSERTEST_REQUIRE_PAGE(gltf_page());
    DEMOTEST_REQUIRE_PROGRAM(povray, "povray", "povray");
    const browsertest::BrowserPicture glb =
        browsertest::draw_in_browser(gltf_page(), scenedemo_text({"glb"}), width, height);
    ASSERT_EQ(glb.error, "");
    const demotest::PovrayRun pov_run =
        demotest::render_with_povray(povray, scenedemo_text({"povray2"}), width, height);
    EXPECT_EQ(pov_run.run.status, 0) << pov_run.run.out << pov_run.run.err;
    const Picture& pov = pov_run.image;
    std::printf("pictures kept in %s and %s\n",
                browsertest::keep_picture(glb.image, "gltf_showcase").c_str(),
                browsertest::keep_picture(pov, "gltf_showcase_povray").c_str());
    ASSERT_EQ(glb.image.width, width);
    ASSERT_EQ(glb.image.height, height);
    ASSERT_EQ(pov.width, width);
    ASSERT_EQ(pov.height, height);
    browsertest::expect_showcase_as_povray_draws_it(glb.image, pov, "glb");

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
