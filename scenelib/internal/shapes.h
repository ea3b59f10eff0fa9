// The shapes' generators: each curved shape, and the box's faces, made once
// as triangles with a normal at every corner, counterclockwise seen from
// outside, handed to whoever asks (the text formats' patches, a Mesh, a
// format's indexed mesh).  Internal to the library; a generator knows no
// format and writes no text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "scenelib/types.h"

namespace scenelib {

// Receives a shape's triangles in order.
class TriangleSink {
public:
    virtual ~TriangleSink() = default;
    // Before the first triangle: how many triangles follow, and at most
    // how many distinct corners they have.
    virtual void expect(std::size_t /*triangles*/, std::size_t /*corners*/) {}
    virtual void triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) = 0;
};

// Hands on a triangle built clockwise seen from outside as corners 0, 2, 1.
void outward(TriangleSink& sink, const Vec4 (&positions)[3], const Vec4 (&normals)[3]);

// 4 mesh_u patches in one band around the axis from base to apex (each
// x, y, z and the radius in w), each corner's normal pointing straight
// away from the axis.
void cone_triangles(const Vec4& base, const Vec4& apex, int mesh_u, TriangleSink& sink);
// The cube-sphere: 12 mesh_u mesh_v triangles with exact normals.  False,
// before any triangle, when its working tables cannot be had.
bool sphere_triangles(const Vec4& sphere, int mesh_u, int mesh_v, TriangleSink& sink);
// 2 mesh_u mesh_v triangles about the unit axis normal.
void torus_triangles(const Vec4& center, const Vec4& unit_normal, double major_radius,
                     double minor_radius, int mesh_u, int mesh_v, TriangleSink& sink);
// 4 mesh_u columns by 4 mesh_v bands, 4 mesh_u (8 mesh_v - 2) triangles.
void superquadric_triangles(const Vec4& center, double radius_x, double radius_y, double radius_z,
                            double lat_exponent, double lon_exponent, int mesh_u, int mesh_v,
                            TriangleSink& sink);

// The corners of the six faces of the box from p to q, as passed (not
// sorted), in the order x = p.x, x = q.x, z = p.z, z = q.z, y = p.y,
// y = q.y.
void box_faces(const Vec4& p, const Vec4& q, Vec4 (&faces)[6][4]);

// Builds a Mesh from a generator's triangles, storing a corner equal in
// position and normal (bit for bit) to one already made only once.
class MeshBuilder final : public TriangleSink {
public:
    void expect(std::size_t triangles, std::size_t corners) override;
    void triangle(const Vec4 (&positions)[3], const Vec4 (&normals)[3]) override;
    Mesh take() { return std::move(mesh_); }

private:
    std::uint32_t corner(const Vec4& position, const Vec4& normal);
    void grow();

    Mesh mesh_;
    // Open addressing over the corners' indices plus one (0 is empty).
    std::vector<std::uint32_t> slots_;
};

// Position and unit normal at tube angle a and sweep angle b of the torus
// in its own frame, carried into the scene by frame.
void torus_point(const Mat4* frame, double a, double b, double major_radius, double minor_radius,
                 Vec4* position, Vec4* normal);

// The superquadric.
// sign(b) * |b|^e, with 0 for a zero base (also for e = 0) and a magnitude
// of 1 for e = 0.
double signed_power(double base, double exponent);
// The surface point at longitude u and latitude v (radians); x, y, z of
// result are written, w is untouched.
void superquadric_point(double radius_x, double radius_y, double radius_z, double lat_exponent,
                        double lon_exponent, double u, double v, Vec4* result);
// The unit surface normal at (u, v); near the longitudes 0, pi/2, pi and
// 3pi/2 an exponent below 2 falls back to the sphere's direction.
void superquadric_normal(double radius_x, double radius_y, double radius_z, double lat_exponent,
                         double lon_exponent, double u, double v, Vec4* result);

}  // namespace scenelib
