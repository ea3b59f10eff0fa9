// The format none writes no text: every primitive falls back to the
// polygon fan, whose triangles write nothing either.  It serves a caller
// that runs the library's arithmetic (a mesh's checks, say) without a
// scene.
#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

class None final : public Format {
public:
    static constexpr FormatDescription description{SceneFormat::none, "none", 0, nullptr};
    None() : Format(description) {}

    void viewpoint(Output&, Camera&) const override {}
    void light(Output&, const Light&) const override {}
    void background(Output&, const Vec4&) const override {}
    void surface(Output&, const Surface&) const override {}
    void triangle(Output&, const Vec4&, const Vec4&, const Vec4&) const override {}
};

}  // namespace

const Format& none_format() { return format_instance<None>(); }

}  // namespace scenelib
