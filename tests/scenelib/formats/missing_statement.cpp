// A format whose description promises a native sphere that it does not
// define: format_instance must refuse to build it.
#include "scenelib/formats/format.h"

namespace scenelib {

namespace {

class Forgetful final : public SceneStatements {
public:
    static constexpr FormatDescription description{SceneFormat::none,
                                                   "forgetful",
                                                   {"", Handedness::none, Encoding::text},
                                                   native::polygon | native::sphere,
                                                   nullptr};

    void viewpoint(Output&, Camera&) override {}
    void light(Output&, const Light&) override {}
    void background(Output&, const Vec4&) override {}
    void surface(Output&, const Surface&) override {}
    void polygon(Output&, const Corners&) override {}
};

}  // namespace

const Format& forgetful_format() { return format_instance<Forgetful>(); }

}  // namespace scenelib
