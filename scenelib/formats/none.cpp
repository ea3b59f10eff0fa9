// The format none writes no text: every primitive falls back to the
// polygon fan, whose triangles write nothing either.  It serves a caller
// that runs the library's arithmetic (a mesh's checks, say) without a
// scene.
#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

class None final : public SceneStatements {
public:
    static constexpr FormatDescription description{
        SceneFormat::none, "none", {"", Handedness::none, Encoding::text}, 0, nullptr};

    void viewpoint(Output&, Camera&) override {}
    void light(Output&, const Light&) override {}
    void background(Output&, const Vec4&) override {}
    void surface(Output&, const Surface&) override {}
    void triangle(Output&, const Vec4&, const Vec4&, const Vec4&) override {}
};

}  // namespace

const Format& none_format() { return format_instance<None>(); }

}  // namespace scenelib
