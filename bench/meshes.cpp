// The library's own text triangles, triangle by triangle, from the shapes'
// generators: the replays in replay.h format these very doubles, so a
// baseline and the library write the same numbers.  (A shape's Mesh is
// not the text: it shares the seams and poles and leaves out triangles of
// no area.)
#include "bench/meshes.h"

#include "scenelib/shapes.h"

namespace bench {

namespace {

class HandOut final : public scenelib::TriangleSink {
public:
    explicit HandOut(const bench::TriangleSink& sink) : sink_(sink) {}
    void triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) override {
        sink_(positions, normals);
    }

private:
    const bench::TriangleSink& sink_;
};

}  // namespace

void superquadric_triangles(const Vec4& centre, double radius_x, double radius_y, double radius_z,
                            double lat_exponent, double lon_exponent, int mesh_u, int mesh_v,
                            const TriangleSink& sink) {
    HandOut out(sink);
    scenelib::superquadric_triangles(centre, radius_x, radius_y, radius_z, lat_exponent,
                                     lon_exponent, mesh_u, mesh_v, out);
}

void sphere_triangles(const Vec4& sphere, int mesh_u, int mesh_v, const TriangleSink& sink) {
    HandOut out(sink);
    scenelib::sphere_triangles(sphere, mesh_u, mesh_v, out);
}

void torus_triangles(const Vec4& center, Vec4 normal, double major_radius, double minor_radius,
                     int mesh_u, int mesh_v, const TriangleSink& sink) {
    HandOut out(sink);
    vecmath::vec_normalize(&normal);
    scenelib::torus_triangles(center, normal, major_radius, minor_radius, mesh_u, mesh_v, out);
}

}  // namespace bench
