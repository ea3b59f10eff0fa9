// The checks of the writer object's calls.
#include "scenelib/internal/checks.h"

#include <cmath>
#include <cstdio>

#include "scenelib/internal/writer.h"

namespace scenelib {

namespace {

// %g keeps six significant digits, so a value just past a limit can print as the limit itself:
// 180.0000001 appears as 180. The longest results, such as -1.23457e-308, fit well within 32
// characters.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string vector(const Vec4& v) {
    return "(" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")";
}

// w is left out because points and directions don't use it here; where it carries a radius,
// usable_with_w tests it separately.
bool finite_xyz(const Vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The sizes a scene's numbers may have: 0, or 1e-100 to 1e100 either way.
// Within them every square, product and sum the statements and meshes
// form stays finite and no quotient blows up, so no "inf" or "nan" reaches
// the text.
constexpr double largest = 1e100, smallest = 1e-100;

// The sign is dropped first, so negative numbers pass on size alone. NaN fails each comparison and
// infinity exceeds largest, so both give false.
bool in_range(double value) {
    const double size = std::fabs(value);
    return size == 0.0 || (size >= smallest && size <= largest);
}

const char* const range_text = "is outside the sizes a scene may have (0, or 1e-100 to 1e100)";

// Components that passed in_range square to between 1e-200 and 1e200, or to 0, so a nonzero vector
// doesn't come out with length 0.
double length(const Vec4& v) { return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z); }

Vec4 cross(const Vec4& a, const Vec4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0};
}

// v (not zero) made unit, scaled by its largest component first so that no
// square overflows or underflows at any size a scene may have.
Vec4 unit(const Vec4& v) {
    const double largest_part =
        std::fmax(std::fmax(std::fabs(v.x), std::fabs(v.y)), std::fabs(v.z));
    const Vec4 w{v.x / largest_part, v.y / largest_part, v.z / largest_part, 0.0};
    const double size = length(w);
    return {w.x / size, w.y / size, w.z / size, 0.0};
}

}  // namespace

// Throws, so a check that returns has passed, and a chain of checks reports its first fault. An
// ior of 0 gives "surface: ior 0 is not positive".
void Checks::fail(const std::string& fault) const { throw SceneError(call_ + (": " + fault)); }

const Checks& Checks::usable(const char* what, const Vec4& v) const {
    // NaN and infinity would fail the range test too; testing them first gives the more exact
    // message.
    if (!finite_xyz(v)) fail(std::string(what) + " " + vector(v) + " is not finite");
    if (!(in_range(v.x) && in_range(v.y) && in_range(v.z)))
        fail(std::string(what) + " " + vector(v) + " has a number that " + range_text);
    return *this;
}

const Checks& Checks::usable_with_w(const char* what, const Vec4& v) const {
    usable(what, v);
    if (!std::isfinite(v.w))
        fail(std::string(what) + "'s radius " + number(v.w) + " is not finite");
    if (!in_range(v.w)) fail(std::string(what) + "'s radius " + number(v.w) + " " + range_text);
    return *this;
}

const Checks& Checks::usable(const char* what, double value) const {
    if (!std::isfinite(value)) fail(std::string(what) + " " + number(value) + " is not finite");
    if (!in_range(value)) fail(std::string(what) + " " + number(value) + " " + range_text);
    return *this;
}

// The usable call comes first so that NaN is reported as not finite rather than as not positive.
// Zero is refused here, unlike in not_negative.
const Checks& Checks::positive(const char* what, double value) const {
    usable(what, value);
    if (!(value > 0.0)) fail(std::string(what) + " " + number(value) + " is not positive");
    return *this;
}

const Checks& Checks::not_negative(const char* what, double value) const {
    usable(what, value);
    if (value < 0.0) fail(std::string(what) + " " + number(value) + " is negative");
    return *this;
}

// Stricter than a test for exact zero: (1e-09, 0, 0) passes usable, but its length is below 1e-8,
// so it is refused.
const Checks& Checks::not_zero(const char* what, const Vec4& v) const {
    usable(what, v);
    // The torus mesh's own limit for an axis it can turn onto.
    if (length(v) < 1e-8) fail(std::string(what) + " " + vector(v) + " is zero");
    return *this;
}

void check_viewpoint(const Vec4& from, const Vec4& at, const Vec4& up, double angle, double aspect,
                     double hither, int x_res, int y_res) {
    const Checks check("viewpoint");
    check.usable("from", from).usable("at", at).usable("up", up).usable("hither", hither);
    check.usable("angle", angle).positive("aspect", aspect);
    const Vec4 view{at.x - from.x, at.y - from.y, at.z - from.z, 0.0};
    if (length(view) == 0.0) check.fail("from and at are the same point " + vector(from));
    if (length(up) == 0.0) check.fail("up is zero");
    // Parallel to within what the camera's cross products can resolve: the
    // sine of the angle between them, whatever their sizes.
    if (length(cross(unit(up), unit(view))) <= 1e-9)
        check.fail("up is parallel to the view direction");
    if (!(angle > 0.0 && angle < 180.0))
        check.fail("angle " + number(angle) + " is not between 0 and 180 degrees");
    if (x_res < 1 || y_res < 1) {
        check.fail("resolution " + std::to_string(x_res) + " by " + std::to_string(y_res) +
                   " is not positive");
    }
}

void check_surface(const Vec4& color, double ambient, double diffuse, double reflection,
                   double specular, double highlight_angle, double transmission, double ior) {
    const Checks check("surface");
    // Color and the coefficients are tested for finiteness and size, with no upper limit of 1.
    check.usable("color", color).usable("ambient", ambient).usable("diffuse", diffuse);
    check.usable("reflection", reflection).usable("specular", specular);
    check.usable("highlight_angle", highlight_angle).usable("transmission", transmission);
    check.positive("ior", ior);
    // A positive angle so small that cos(2a) rounds to 1 has no exponent.
    if (!std::isfinite(phong_exponent(highlight_angle))) {
        check.fail("highlight_angle " + number(highlight_angle) +
                   " is too small to give a Phong exponent");
    }
}

void check_cone(const char* call, const Vec4& base, const Vec4& apex) {
    const Checks check(call);
    check.usable_with_w("base", base).usable_with_w("apex", apex);
    // Compares positions exactly and ignores w, so two different radii at one point are still
    // refused.
    if (base.x == apex.x && base.y == apex.y && base.z == apex.z)
        check.fail("base and apex are the same point " + vector(base));
    // A single zero radius is accepted and gives a pointed cone, as with radii 1 and 0.
    if (base.w == 0.0 && apex.w == 0.0) check.fail("both radii are 0");
}

void check_sphere(const char* call, const Vec4& sphere) {
    Checks(call).usable("center", sphere).positive("radius", sphere.w);
}

// The normal needn't have unit length, and the two radii aren't compared with each other.
void check_torus(const char* call, const Vec4& center, const Vec4& normal, double major_radius,
                 double minor_radius) {
    const Checks check(call);
    check.usable("center", center).not_zero("normal", normal);
    check.positive("major_radius", major_radius).positive("minor_radius", minor_radius);
}

void check_superquadric(const char* call, const Vec4& center, double radius_x, double radius_y,
                        double radius_z, double lat_exponent, double lon_exponent) {
    const Checks check(call);
    check.usable("center", center).positive("radius_x", radius_x);
    check.positive("radius_y", radius_y).positive("radius_z", radius_z);
    check.not_negative("lat_exponent", lat_exponent).not_negative("lon_exponent", lon_exponent);
}

}  // namespace scenelib
