// scenedemo's showcase in X3D, drawn by X_ITE through examples/x3d/view.html,
// held against POV-Ray's picture of the same scene in its 2.0 syntax: the
// same outline and colours, not mirrored.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "examples/browser/pictures.h"
#include "examples/scenedemo_runs.h"
#include "examples/x3d/browser.h"
#include "support/programs.h"

namespace x3dtest {
namespace {

// scenedemo's camera writes this size.
constexpr int width = 320, height = 240;

// X3D's points are the library's mirrored into X3D's frame: X_ITE shows
// POV-Ray's picture as it is, the objects where POV-Ray has them and of
// their colours.  Its mirror image would cover nearly the same pixels (the
// floor fills the frame's middle), but its colours fail.
TEST(X3dShowcase, ShowsPovraysPictureUnmirrored) {
    X3DTEST_REQUIRE_BROWSER();
    DEMOTEST_REQUIRE_PROGRAM(povray, "povray", "povray");
    const BrowserPicture x3d = draw_in_browser(demotest::scenedemo_text({"x3d"}), width, height);
    ASSERT_EQ(x3d.error, "");
    const demotest::PovrayRun pov =
        demotest::render_with_povray(povray, demotest::scenedemo_text({"povray2"}), width, height);
    EXPECT_EQ(pov.run.status, 0) << pov.run.out << pov.run.err;
    std::printf("pictures kept in %s and %s\n", keep_picture(x3d.image, "x3d_showcase").c_str(),
                keep_picture(pov.image, "x3d_showcase_povray").c_str());
    ASSERT_EQ(x3d.image.width, width);
    ASSERT_EQ(x3d.image.height, height);
    ASSERT_EQ(pov.image.width, width);
    ASSERT_EQ(pov.image.height, height);
    browsertest::expect_showcase_as_povray_draws_it(x3d.image, pov.image, "X3D");
}

}  // namespace
}  // namespace x3dtest
