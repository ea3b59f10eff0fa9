// POV-Ray 1.0; the statements are shared with the other version
// (povray_common.h).
#include "scenelib/formats/povray_common.h"

namespace scenelib {

namespace {

class PovRay1 final : public PovRay {
public:
    static constexpr FormatDescription description{
        SceneFormat::povray1,
        "povray1",
        {".pov", Handedness::left, Encoding::text},
        native::patch | native::box | native::cone | native::sphere | native::named_surfaces,
        "Smooth triangles must have 3 vertices\n",
        "background"};
    PovRay1() : PovRay(povray1) {}
};

}  // namespace

const Format& povray1_format() { return format_instance<PovRay1>(); }

}  // namespace scenelib
