// The library's own meshes, triangle by triangle: the replays in replay.h
// format these very doubles, so a baseline and the library write the same
// numbers.
#include "bench/meshes.h"

namespace bench {

namespace {

// Calls the sink once per triangle, in the mesh's own order. The two arrays passed live only for
// one pass of the loop, so a sink must copy what it wants to keep.
void hand_out(const scenelib::Mesh& mesh, const TriangleSink& sink) {
    // The mesh holds three components where the sink takes Vec4; the fourth is set to 1 for
    // normals as well as for positions.
    const auto corner = [](const std::array<double, 3>& v) { return Vec4{v[0], v[1], v[2], 1.0}; };
    for (const auto& t : mesh.triangles) {
        // One index picks both a vertex and its normal, so the mesh's positions and normals must
        // run parallel.
        const Vec4 vertices[3] = {corner(mesh.positions[t[0]]), corner(mesh.positions[t[1]]),
                                  corner(mesh.positions[t[2]])};
        const Vec4 normals[3] = {corner(mesh.normals[t[0]]), corner(mesh.normals[t[1]]),
                                 corner(mesh.normals[t[2]])};
        sink(vertices, normals);
    }
}

}  // namespace

void superquadric_triangles(const Vec4& centre, double radius_x, double radius_y, double radius_z,
                            double lat_exponent, double lon_exponent, int mesh_u, int mesh_v,
                            const TriangleSink& sink) {
    // The mesh is a temporary that lives until hand_out returns, so the sink may read from it
    // throughout.
    hand_out(scenelib::superquadric_mesh(centre, radius_x, radius_y, radius_z, lat_exponent,
                                         lon_exponent, mesh_u, mesh_v),
             sink);
}

void sphere_triangles(const Vec4& sphere, int mesh_u, int mesh_v, const TriangleSink& sink) {
    hand_out(scenelib::sphere_mesh(sphere, mesh_u, mesh_v), sink);
}

void torus_triangles(const Vec4& center, Vec4 normal, double major_radius, double minor_radius,
                     int mesh_u, int mesh_v, const TriangleSink& sink) {
    hand_out(scenelib::torus_mesh(center, normal, major_radius, minor_radius, mesh_u, mesh_v),
             sink);
}

}  // namespace bench
