/*
 * Selects the Polyray format, then writes one triangle with the scenelib library.
 */
#include <scenelib/scenelib.h>

int main() {
    const scenelib::Vec4 triangle[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0.5, 1}};
    scenelib::set_output_format(scenelib::SceneFormat::polyray);
    scenelib::write_polygon(3, triangle);
    return 0;
}
