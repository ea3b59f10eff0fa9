// Fuzz target: arbitrary bytes as a scene for the polyray stand-in.  The
// reader must either accept the text or refuse it with its one message
// "FILE:LINE: what is wrong" (one line, printable), never crash or hang;
// what it accepts must keep the reader's own limits, and must render
// without fault (at a few pixels, so that an input runs in milliseconds).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render.h"
#include "scene_reader.h"

namespace {

// Passed to read_scene and expected again by check_message, so both must use this one constant.
constexpr std::string_view file_name = "fuzz.pi";

// Aborting is how a fault reaches the fuzzing engine. Since it never returns, each check below may
// rely on the ones before it having passed.
[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "polyray_reader_fuzzer: %s\n", what.c_str());
    std::abort();
}

bool finite_within_limit(const polyray::Vec3& v) {
    // isfinite is needed beside the comparison because NaN > max_magnitude is false and would slip
    // through. A value equal to the limit passes.
    for (const double c : {v.x, v.y, v.z})
        if (!std::isfinite(c) || std::fabs(c) > polyray::max_magnitude) return false;
    return true;
}

void check_message(const std::string& error) {
    const std::string prefix = std::string(file_name) + ":";
    if (error.compare(0, prefix.size(), prefix) != 0)
        finding("message does not start with the file name: " + error);
    // For "fuzz.pi:12: text" the prefix is 8 characters, the digits end at 10, ": " fills 10 and
    // 11, and something must remain from 12 on. The prefix check above guarantees that at never
    // starts past the end.
    std::size_t at = prefix.size();
    const std::size_t digits_from = at;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9') ++at;
    if (at == digits_from || error.compare(at, 2, ": ") != 0 || at + 2 == error.size())
        finding("message is not FILE:LINE: text: " + error);
    for (const char c : error) {
        // char may be signed, which would make bytes above 0x7f negative. The accepted range runs
        // from space to '~', so a tab or newline is a finding too.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e)
            finding("message has a byte that is not printable: " + error);
    }
}

void check_scene(const polyray::Scene& scene) {
    const polyray::Camera& camera = scene.camera;
    if (camera.width < 1 || camera.height < 1 || camera.width > polyray::max_resolution ||
        camera.height > polyray::max_resolution)
        finding("accepted resolution " + std::to_string(camera.width) + " by " +
                std::to_string(camera.height));
    if (scene.lights.size() > polyray::max_lights) finding("accepted too many lights");
    if (scene.objects.size() > polyray::max_objects) finding("accepted too many objects");
    if (scene.points.size() > polyray::max_points) finding("accepted too many points");
    // The list may not be empty, even when the input has no objects, and may hold one entry more
    // than max_surfaces.
    if (scene.surfaces.empty() || scene.surfaces.size() > polyray::max_surfaces + 1)
        finding("accepted " + std::to_string(scene.surfaces.size()) + " surfaces");
    for (const polyray::Vec3& p : scene.points)
        if (!finite_within_limit(p)) finding("accepted a point beyond the number limit");
    for (const polyray::Light& light : scene.lights)
        if (!finite_within_limit(light.colour) || !finite_within_limit(light.position))
            finding("accepted a light beyond the number limit");
    for (const polyray::Object& object : scene.objects) {
        if (object.surface >= scene.surfaces.size()) finding("object refers to a missing surface");
        // Written as a subtraction because first + count could wrap round. With 12 points, first
        // 10 and count 5, only 2 remain and the object is refused; the test on first keeps the
        // subtraction from going below zero.
        if (object.first > scene.points.size() || object.count > scene.points.size() - object.first)
            finding("object refers to points past the end");
        if (object.count == 0) finding("object without points");
    }
    if (scene.patches.size() > polyray::max_patches) finding("accepted too many patches");
    for (const polyray::Vec3& p : scene.vertices)
        if (!finite_within_limit(p)) finding("accepted a patch corner beyond the number limit");
    for (const polyray::Vec3& n : scene.normals)
        if (!finite_within_limit(n)) finding("accepted a patch normal beyond the number limit");
    for (const polyray::Patch& patch : scene.patches) {
        if (patch.surface >= scene.surfaces.size()) finding("patch refers to a missing surface");
        // Corners and normals are indexed separately into two arrays, so each index is held
        // against its own array's size.
        for (int i = 0; i < 3; ++i)
            if (patch.vertex[i] >= scene.vertices.size() || patch.normal[i] >= scene.normals.size())
                finding("patch refers to a corner past the end");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A view with an explicit length: the input is not copied, has no terminator and may contain
    // zero bytes.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    polyray::ReadResult result = polyray::read_scene(text, file_name);
    // A refusal is a normal outcome, and only the form of its message is checked.
    if (!result.ok()) {
        check_message(result.error);
        return 0;
    }
    // Has to run before the resolution is cut, which would hide one that is too large, and before
    // render, which is given the indices checked here.
    check_scene(result.scene);
    // A few pixels keep the input fast while every object still meets
    // the tracer: its bounding boxes are built over all of them.
    result.scene.camera.width = std::min(result.scene.camera.width, 3);
    // Only lowers the size: 640 by 480 becomes 3 by 2, while 1 by 1 stays as it is.
    result.scene.camera.height = std::min(result.scene.camera.height, 2);
    const polyray::Image image = polyray::render(result.scene);
    // Three values per pixel, so 3 by 2 needs 18. The casts make the product a size_t rather than
    // an int.
    if (image.rgb.size() !=
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        finding("image of the wrong size");
    return 0;
}
