// One scene that makes every writer call once, for the tests that hold
// one way of writing against another or hand the whole to a reader.
#pragma once

#include <vector>

#include "scenelib/scenelib.h"

namespace scenetest {

// Every writer once, at a small resolution, with the cases where a format
// does something of its own: a narrower apex (POV-Ray 1.0 exchanges the
// ends), a repeated corner, a light of intensity 0, an unnormalised torus
// axis, a caller's surface name.  Returns the up vectors written.
template <class W>
std::vector<scenelib::Vec4> write_scene(W& w) {
    std::vector<scenelib::Vec4> ups;
    w.set_mesh_resolution(2, 3);
    ups.push_back(w.viewpoint({0, -10, 3, 1}, {0, 0, 1, 1}, {0, 0, 2, 0}, 40, 1.5, 0.1, 64, 48));
    ups.push_back(w.viewpoint({1, 2, 3, 1}, {1, 2, 4, 1}, {0, 1, 0, 0}, 30, 1, 0.1, 8, 8));
    w.background({0.1, 0.2, 0.3, 0});
    w.light(scenelib::Light{1, 2, 3, 0});
    w.light(scenelib::Light{-4, 5, 6, 0.5});
    w.surface({0.9, 0.5, 0.1, 0}, 0.1, 0.7, 0.2, 0.5, 8, 0.3, 1.4);
    w.polygon({{0, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}, {2, 2, 0, 1}, {0, 2, 0, 1}});
    w.patch({{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}}, {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}});
    w.cone({0, 0, 0, 1}, {0, 0, 2, 0.25}, false);
    w.cone({1, 1, 0, 0.5}, {1, 1, 3, 0.5}, false);
    w.cone({0, 0, 0, 1}, {0, 1, 2, 0.5}, true);
    w.cone_mesh({0, 0, 0, 0.5}, {0, 0, 1, 0});
    w.surface({0.2, 0.8, 0.3, 0}, 0.2, 0.6, 0, 0, 0, 0, 1);
    w.box({-1, -1, -1, 1}, {1, 2, 3, 1});
    w.sphere({1, 2, 3, 0.5}, false);
    w.sphere({1, 2, 3, 0.5}, true);
    w.sphere_mesh({0, 0, 0, 2});
    w.set_surface_name("wood");
    w.torus({0, 0, 1, 1}, {0, 0, 3, 0}, 2, 0.5, false);
    w.torus({0, 0, 1, 1}, {1, 1, 0, 0}, 2, 0.5, true);
    w.torus_mesh({0, 1, 0, 1}, {0, 2, 0, 0}, 1, 0.25);
    w.superquadric({0, 0, 0, 1}, 1, 2, 3, 0.5, 2.5);
    w.set_surface_name("");
    w.sphere({0, 0, 0, 1}, false);
    return ups;
}

}  // namespace scenetest
