// The checks a SceneWriter makes of a call's arguments before it writes
// anything: each throws a SceneError that names the call and the argument
// ("sphere: radius -1 is not positive").  Internal to the library; the
// module-wide functions write what they are given, as they always have.
#pragma once

#include <string>

#include "scenelib/types.h"

namespace scenelib {

class Checks {
public:
    explicit Checks(const char* call) : call_(call) {}

    // x, y and z finite and 0 or 1e-100 to 1e100 in size (and w, where it
    // carries a radius): no statement's arithmetic overflows on them.
    const Checks& usable(const char* what, const Vec4& v) const;
    const Checks& usable_with_w(const char* what, const Vec4& v) const;
    const Checks& usable(const char* what, double value) const;
    // Finite and above 0.
    const Checks& positive(const char* what, double value) const;
    // Finite and not below 0.
    const Checks& not_negative(const char* what, double value) const;
    // x, y and z not all 0, nor shorter than 1e-8.
    const Checks& not_zero(const char* what, const Vec4& v) const;

    [[noreturn]] void fail(const std::string& fault) const;

private:
    const char* call_;
};

// The camera the caller describes: every number finite, from apart from at,
// up neither zero nor along the view, the angle between 0 and 180 degrees,
// aspect and resolution positive.
void check_viewpoint(const Vec4& from, const Vec4& at, const Vec4& up, double angle, double aspect,
                     double hither, int x_res, int y_res);
// Colour and coefficients finite, ior positive.
void check_surface(const Vec4& color, double ambient, double diffuse, double reflection,
                   double specular, double highlight_angle, double transmission, double ior);
// A length from base to apex and at least one radius not 0.
void check_cone(const char* call, const Vec4& base, const Vec4& apex);
// A center and a positive radius (in w).
void check_sphere(const char* call, const Vec4& sphere);
void check_torus(const char* call, const Vec4& center, const Vec4& normal, double major_radius,
                 double minor_radius);
void check_superquadric(const char* call, const Vec4& center, double radius_x, double radius_y,
                        double radius_z, double lat_exponent, double lon_exponent);

}  // namespace scenelib
