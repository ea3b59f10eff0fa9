// The fixed text of every animation frame: what the driver writes and the
// renderer stand-in reads.
#pragma once

#include <string>

namespace scenetest {

// The lines every frame begins with.
inline const char* const frame_header =
    "viewpoint {\n"
    "   from <1, 5, 1.5>\n"
    "   at <0, 0, 0>\n"
    "   up <0, 0, 1>\n"
    "   angle 45\n"
    "   aspect 1\n"
    "   hither 0.01\n"
    "   resolution 64, 64\n"
    "   }\n"
    "background <0, 0, 0>\n"
    "light <0.57735, 0.57735, 0.57735>, <4, 3, 2>\n"
    "light <0.57735, 0.57735, 0.57735>, <1, -4, 4>\n"
    "light <0.57735, 0.57735, 0.57735>, <-3, 1, 5>\n";

// The floor's surface definition, its polygon and the object's surface
// definition, under the names the frame gives them.
inline std::string floor_surface(const std::string& name) {
    return "define " + name +
           "\ntexture {\n   surface {\n      ambient <1, 0.75, 0.33>, 0.2\n"
           "      diffuse <1, 0.75, 0.33>, 0.8\n      }\n   }\n";
}
inline std::string floor_polygon(const std::string& name) {
    return "object { polygon 4, <30, 30, -1.5>,  <-30, 30, -1.5>,  <-30, -30, -1.5>,  "
           "<30, -30, -1.5> " +
           name + " }\n";
}
inline std::string object_surface(const std::string& name) {
    return "define " + name +
           "\ntexture {\n   surface {\n      ambient <1, 0.5, 0.8>, 0.2\n"
           "      diffuse <1, 0.5, 0.8>, 0.7\n      specular white, 0.3\n"
           "      microfacet Phong 5\n      }\n   }\n";
}

}  // namespace scenetest
