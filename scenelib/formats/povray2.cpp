// POV-Ray 2.0; the statements are shared with the other version
// (povray_common.h).
#include "scenelib/formats/povray_common.h"

namespace scenelib {

namespace {

class PovRay2 final : public PovRay {
public:
    static constexpr FormatDescription description{
        SceneFormat::povray2,
        "povray2",
        {".pov", Handedness::left, Encoding::text},
        native::patch | native::box | native::cone | native::sphere | native::named_surfaces,
        "Smooth triangles must have 3 vertices\n",
        "background"};
    PovRay2() : PovRay(povray2) {}
};

}  // namespace

const Format& povray2_format() { return format_instance<PovRay2>(); }

}  // namespace scenelib
