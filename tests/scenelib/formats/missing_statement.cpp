// A format whose description promises a native sphere that it does not
// define: format_instance must refuse to build it.
#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

class Forgetful final : public Format {
public:
    static constexpr FormatDescription description{SceneFormat::none, "forgetful",
                                                   native::polygon | native::sphere, nullptr};
    Forgetful() : Format(description) {}

    void viewpoint(Output&, Camera&) const override {}
    void light(Output&, const Light&) const override {}
    void background(Output&, const Vec4&) const override {}
    void surface(Output&, const Surface&) const override {}
    void polygon(Output&, const Corners&) const override {}
};

}  // namespace

const Format& forgetful_format() { return format_instance<Forgetful>(); }

}  // namespace scenelib
