// make_fuzz_corpus DIR: writes the seed inputs of both fuzz targets into
// DIR/polyray_reader_fuzzer and DIR/writer_calls_fuzzer.  The Polyray
// scenes come from the library's own writers, so the reader's fuzzing
// starts from the text it is meant for; the call sequences are spelled in
// the byte code of writer_calls.h.  The files in fuzz/corpus are this
// program's output:
//     make_fuzz_corpus fuzz/corpus
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "scenelib/scenelib.h"
#include "support/memory_stream.h"
#include "writer_calls.h"

using scenelib::Light;
using scenelib::SceneFormat;
using scenelib::Vec4;
using writer_calls::Encoder;

namespace {

// Set once by main before either group of seeds is written; save reads it, so nothing may be saved
// earlier.
std::filesystem::path out_dir;

// Stores one seed as out_dir/target/name, replacing a file of that name from an earlier run. A
// failure ends the whole program with status 1, so later seeds are not written after one has been
// lost.
void save(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::filesystem::path dir = out_dir / target;
    // Creates missing parents too and accepts a directory that already exists, so every save can
    // call it and a rerun into the same DIR works.
    std::filesystem::create_directories(dir);
    // Binary mode keeps the bytes exact; a newline translation would alter the call sequences,
    // where the value of '\n' can be an operation or an argument.
    std::ofstream out(dir / name, std::ios::binary);
    out << bytes;
    // A file that could not be opened ends up here as well, since inserting into its stream fails
    // too.
    if (!out) {
        std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", (dir / name).c_str());
        std::exit(1);
    }
}

// The Polyray text the body writes.
std::string polyray_text(const std::function<void()>& body) {
    scenetest::MemoryStream memory;
    scenelib::set_output_stream(memory.get());
    scenelib::set_output_format(SceneFormat::polyray);
    // The library keeps these settings from call to call, and the bodies change them: meshes.pi,
    // for one, leaves a resolution of 2 by 1 behind. Resetting them before each body makes a
    // seed's text independent of the seeds written before it.
    scenelib::set_surface_name(nullptr);
    scenelib::set_mesh_resolution(1, 1);
    body();
    // memory ends with this function, so the library must let go of its stream before the return.
    scenelib::set_output_stream(nullptr);
    return memory.text();
}

// The common opening of the three fuller scenes. It writes to whatever stream and format are
// selected, so it belongs inside a body given to polyray_text.
void camera_and_lights() {
    const Vec4 from{1, 5, 1.5, 1}, at{0, 0, 0, 1};
    Vec4 up{0, 0, 1, 0};
    scenelib::write_viewpoint(&from, &at, &up, 45, 1, 0.01, 16, 12);
    const Vec4 sky{0, 0, 0.2, 0};
    scenelib::write_background(&sky);
    // The last number is the intensity: one light has 0 and the other 0.5, so the seeds hold both
    // cases.
    const Light lights[2] = {{-10, 3, 20, 0}, {10, 10, 5, 0.5}};
    for (const Light& light : lights) scenelib::write_light(&light);
}

// Each seed is a body that polyray_text runs to its end before save stores the text. The bodies
// capture nothing and start from the same settings, so seeds can be added, removed or reordered
// freely.
void write_polyray_seeds() {
    const std::string target = "polyray_reader_fuzzer";
    save(target, "frame.pi", polyray_text([] {
             camera_and_lights();
             const Vec4 floor_colour{1, 0.75, 0.33, 0};
             scenelib::write_surface(&floor_colour, 0.2, 0.8, 0, 0, 0, 0, 1);
             // The corners go round counterclockwise seen from above, at the same z of -1, which
             // gives a flat square of side 10.
             const Vec4 floor[4] = {{-5, -5, -1, 1}, {5, -5, -1, 1}, {5, 5, -1, 1}, {-5, 5, -1, 1}};
             scenelib::write_polygon(4, floor);
             const Vec4 colour{1, 0.5, 0.8, 0};
             // A second surface ahead of the superquadric, so the scene has two surfaces, each
             // followed by an object.
             scenelib::write_surface(&colour, 0.2, 0.7, 0, 0.3, 5, 0, 1);
             const Vec4 centre{0, 0, 0, 1};
             scenelib::write_superquadric(&centre, 1, 1, 1, 0.5, 2);
         }));
    save(target, "primitives.pi", polyray_text([] {
             camera_and_lights();
             const Vec4 grey{0.5, 0.5, 0.5, 0};
             scenelib::write_surface(&grey, 0.1, 0.6, 0.3, 0.5, 10, 0.2, 1.5);
             const Vec4 triangle[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
             // Unit vectors (0.6 * 0.6 + 0.8 * 0.8 = 1) that differ from corner to corner, so the
             // patch is a curved one over the same corners that the polygon uses flat.
             const Vec4 normals[3] = {{0, 0, 1, 0}, {0, 0.6, 0.8, 0}, {0.6, 0, 0.8, 0}};
             scenelib::write_polygon(3, triangle);
             scenelib::write_patch(3, triangle, normals);
             const Vec4 ball{0, 0, 1, 0.5};
             scenelib::write_sphere(&ball, 0);
             const Vec4 low{-1, -1, -1, 1}, high{1, 2, 0.5, 1};
             scenelib::write_box(&low, &high);
             // The fourth number is the radius at that end. From base to apex it shrinks from 1 to
             // 0.25, a truncated cone; from base to top it stays 1, a cylinder.
             Vec4 base{0, 0, 0, 1}, apex{0, 0, 2, 0.25}, top{0, 0, 2, 1};
             scenelib::write_cone(&base, &apex, 0);
             scenelib::write_cone(&base, &top, 0);
             const Vec4 centre{0, 0, 0, 1};
             Vec4 axis{0, 1, 0, 0};
             scenelib::write_torus(&centre, &axis, 2, 0.5, 0);
             // The same ball as above, now with the surface name set to null, so the text has a
             // sphere from both states.
             scenelib::set_surface_name(nullptr);
             scenelib::write_sphere(&ball, 0);
         }));
    save(target, "meshes.pi", polyray_text([] {
             camera_and_lights();
             const Vec4 ball{0, 0, 1, 0.5};
             // The final 1 asks for the triangle mesh, where primitives.pi passes 0 for the shape
             // itself.
             scenelib::write_sphere(&ball, 1);
             const Vec4 centre{0, 0, 0, 1};
             Vec4 axis{0, 0, 3, 0};
             // Comes after the sphere, which therefore keeps the 1 by 1 of polyray_text; the torus
             // and the cone below use 2 by 1. Such small steps keep the seed short.
             scenelib::set_mesh_resolution(2, 1);
             scenelib::write_torus(&centre, &axis, 2, 0.5, 1);
             Vec4 base{0, 0, 0, 1}, apex{1, 1, 1, 0.5};
             scenelib::write_cone(&base, &apex, 1);
         }));
    save(target, "one_object.pi", polyray_text([] {
             const Vec4 ball{0, 0, 0, 1};
             scenelib::write_sphere(&ball, 0);
         }));
    // Text the reader must refuse, each for a different reason.
    save(target, "not_a_number.pi", polyray_text([] {
             const Vec4 ball{std::numeric_limits<double>::quiet_NaN(), 0, 0, 1};
             scenelib::write_sphere(&ball, 0);
         }));
    save(target, "too_large.pi", polyray_text([] {
             // A finite double, but far above 1e12, the largest number the reader takes.
             const Vec4 ball{0, 1e300, 0, 1};
             scenelib::write_sphere(&ball, 0);
         }));
    save(target, "zero_axis.pi", polyray_text([] {
             const Vec4 centre{0, 0, 0, 1};
             // An axis of length zero gives no direction. The radii 2 and 0.5 are ordinary, so the
             // axis is the one thing wrong here.
             Vec4 axis{0, 0, 0, 0};
             scenelib::write_torus(&centre, &axis, 2, 0.5, 0);
         }));
    save(target, "bad_resolution.pi", polyray_text([] {
             const Vec4 from{0, 0, -5, 1}, at{0, 0, 0, 1};
             Vec4 up{0, 1, 0, 0};
             // One resolution is zero and the other negative; the rest of the viewpoint is
             // ordinary.
             scenelib::write_viewpoint(&from, &at, &up, 45, 1, 0.01, 0, -3);
         }));
}

using namespace writer_calls;

// One ordinary call of every writer, in whatever format is selected.
Encoder& every_writer(Encoder& e) {
    // The values after each op must match what the decoder reads for it, in number and order. One
    // too few and the next op's byte would be taken as an argument, shifting the rest of the
    // input.
    e.op(op_viewpoint).vector(1, 5, 1.5, 1).vector(0, 0, 0, 1).vector(0, 0, 1, 0);
    // Quarters from -24 to 23.75 fit the one-byte form of reals.h: 0.25 is 0x61, as (0x61 - 0x60)
    // / 4. A value such as 45 lies outside and needs a tag and eight bytes.
    e.real(45).real(1).real(0.25).short_value(64).short_value(48);
    e.op(op_light).vector(-10, 3, 20, 0);
    e.op(op_light).vector(10, 10, 5, 0.5);
    e.op(op_background).vector(0, 0, 0.25, 0);
    e.op(op_surface).vector(1, 0.75, 0.25, 0).real(0.25).real(0.75).real(0.5).real(0.25);
    e.real(5).real(0.5).real(1.5);
    e.op(op_polygon).count(4).corners_given();
    // The four corners lie in the plane z = y / 2, so the polygon is tilted but flat.
    e.vector(0, 0, 0, 1).vector(1, 0, 0, 1).vector(1, 1, 0.5, 1).vector(0, 1, 0.5, 1);
    e.op(op_patch).count(3).corners_given();
    e.vector(0, 0, 0, 1).vector(1, 0, 0, 1).vector(0, 1, 0, 1);
    // The normals are a second list with its own corners_given, as long as the list of corners.
    e.corners_given().vector(0, 0, 1, 0).vector(0, 0, 1, 0).vector(0, 0, 1, 0);
    e.op(op_cone).vector(0, 0, 0, 1).vector(0, 0, 2, 0.25).short_value(0);
    // The same two ends swapped, so the radius grows from 0.25 to 1 instead of shrinking.
    e.op(op_cone).vector(0, 0, 2, 0.25).vector(0, 0, 0, 1).short_value(0);
    e.op(op_box).vector(-1, -1, -1, 1).vector(1, 2, 0.5, 1);
    e.op(op_sphere).vector(0, 0, 1, 0.5).short_value(0);
    e.op(op_torus).vector(1, 2, 3, 1).vector(0, 1, 0, 0).real(2).real(0.5).short_value(0);
    e.op(op_superquadric).vector(0, 0, 0, 1).real(1).real(1).real(1).real(0.5).real(2);
    return e;
}

void write_call_seeds() {
    const std::string target = "writer_calls_fuzzer";
    // Asks the library for its formats, so a text format added there gets a seed of its own
    // without a change here.
    for (int code = 0; code < scenelib::format_count(); ++code) {
        // The binary formats are scene_writer_fuzzer's (writer_calls.h).
        if (!scenelib::format_writes_text(static_cast<SceneFormat>(code))) continue;
        Encoder e;
        e.format_code(code);
        every_writer(e);
        // The 5 is the length of the name spelled after it, and the two must agree. The second
        // round of calls then starts from a name set by the caller.
        e.op(op_set_surface_name).byte(5).byte('f').byte('l').byte('o').byte('o').byte('r');
        every_writer(e);
        save(target, "every_writer_format_" + std::to_string(code), e.bytes());
    }
    {
        Encoder e;
        e.format(3).resolution(2, 3);
        e.op(op_sphere).vector(0, 0, 0, 1).short_value(1);
        e.op(op_sphere_mesh).vector(1, 1, 1, 0);
        // The flag is -1 here, a nonzero value other than the usual 1.
        e.op(op_torus).vector(0, 0, 0, 1).vector(0, 0, 5, 0).real(2).real(0.5).short_value(-1);
        // Equal radii: the tube just reaches the torus's centre, 1 - 1 = 0.
        e.op(op_torus_mesh).vector(0, 0, 0, 1).vector(0, 0, -1, 0).real(1).real(1);
        e.op(op_cone).vector(0, 0, 0, 0).vector(0, 0, 1, 1).short_value(1);
        // Both ends coincide, so the cone has no axis direction.
        e.op(op_cone_mesh).vector(0, 0, 0, 1).vector(0, 0, 0, 1);
        e.format(5).op(op_superquadric).vector(0, 0, 0, 1);
        e.real(1).real(2).real(3).real(3).real(0.25);
        save(target, "meshes", e.bytes());
    }
    {
        // Calls that end the run, each checked in a child.
        Encoder e;
        e.format(3).op(op_patch).count(4).corners_given();
        e.vector(0, 0, 0, 1).vector(1, 0, 0, 1).vector(1, 1, 0, 1).vector(0, 1, 0, 1);
        e.corners_given();
        e.format(1).op(op_torus).vector(0, 0, 0, 1).vector(0, 0, 0, 0).real(2).real(0.5);
        e.short_value(0);
        e.format(6).op(op_patch).count(2).corners_given();
        e.op(op_set_stream).byte(0).format(2).op(op_patch).count(0).corners_given().corners_given();
        save(target, "ending_calls", e.bytes());
    }
    {
        // Values no renderer wants: NaN, infinities, -0, huge and tiny.
        Encoder e;
        // One input runs through these formats in turn. The codes are listed by hand, so a new
        // format does not join by itself.
        for (int code : {1, 2, 3, 4, 5, 6, 7, 8}) {
            e.format(code);
            // The eye and the point looked at coincide and the up vector is zero, so no view
            // direction can be derived.
            e.op(op_viewpoint).vector(0, 0, 0, 1).vector(0, 0, 0, 1).vector(0, 0, 0, 0);
            e.real(0).special(2).special(4).short_value(-32768).short_value(0);
            e.op(op_light).special(2).special(4).special(5).special(1);
            e.op(op_polygon).count(5).corners_given();
            // The argument is a place in the table of specials. Places 0 to 12 are shared_specials
            // of reals.h: 2 is NaN, 4 and 5 the infinities, 6 the largest double, 11 the
            // degeneracy threshold and 12 just below it. From 13 on they are the target's own.
            // Each of these five lines is one corner.
            e.special(2).special(0).special(0).special(0);
            e.special(4).special(5).special(1).special(0);
            e.special(6).special(6).special(6).special(0);
            e.special(19).special(20).special(9).special(0);
            e.special(11).special(12).special(13).special(0);
            e.op(op_sphere).special(16).special(17).special(18).special(7).short_value(0);
            e.op(op_box).special(2).special(4).special(5).special(0);
            e.special(1).special(6).special(7).special(0);
            e.op(op_torus).vector(0, 0, 0, 1).special(2).special(0).special(0).special(0);
            e.special(4).special(2).short_value(0);
        }
        save(target, "special_values", e.bytes());
    }
    {
        Encoder e;
        e.op(op_set_stream).byte(0).format(3);
        // Zero in either place, then both negative; the last pair is valid, so the sphere mesh
        // below has a usable resolution set just before it.
        e.resolution(0, 5).resolution(5, 0).resolution(-1, -1).resolution(1, 1);
        e.op(op_sphere).vector(0, 0, 0, 1).short_value(1);
        e.op(op_set_format).byte(15).short_value(-2);
        e.op(op_sphere).vector(0, 0, 0, 1).short_value(1);
        e.op(op_set_format).byte(0x10 | 12).op(op_surface).vector(1, 1, 1, 0);
        e.real(0).real(1).real(0).real(0).real(0).real(0).real(1);
        e.op(op_set_stream).byte(1).format(7).op(op_box).vector(0, 0, 0, 1).vector(1, 1, 1, 1);
        save(target, "setters", e.bytes());
    }
    {
        Encoder e;
        for (int sub = 0; sub < 11; ++sub) {
            // The length of 3, 0, 4 is exactly 5; the 7 in w would show if it were counted in.
            e.op(op_vector_math).vector(3, 0, 4, 7).byte(static_cast<std::uint8_t>(sub));
            // Cycles through -2, -1, 0, 1, 2, giving each operation both signs and zeros.
            for (int i = 0; i < 32; ++i) e.real(i % 5 - 2);
            e.byte(0).byte(0xFF).byte(0xFF).byte(0xFF).byte(0x7F);
        }
        e.op(op_torus_point).byte(1).vector(1, 2, 3, 1).vector(1, 0, 0, 0);
        e.real(0.5).real(1).real(2).real(0.5);
        e.op(op_superquadric_math).real(1).real(2).real(3).real(0.25).real(3).real(0).real(-1.5);
        save(target, "arithmetic", e.bytes());
    }
    {
        // Polygons of a few hundred corners, repeated corners among them.
        Encoder e;
        for (int code : {1, 2, 3, 4, 5, 6, 7, 8}) {
            e.format(code);
            // The 300 corners are not spelled out: a mode byte, one vector, a real and a byte
            // stand for them, which keeps the seed small.
            e.op(op_polygon).count(300).byte(1).vector(0, 0, 1, 1).real(2).byte(7);
            e.op(op_patch).count(40).byte(3).byte(2).vector(0, 0, 0, 1).vector(1, 0, 0, 1);
            e.vector(0, 1, 0, 1).byte(2).vector(0, 0, 1, 0);
        }
        save(target, "large_polygons", e.bytes());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage returns 2, apart from the 1 with which save ends the program.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus DIR\n");
        return 2;
    }
    // Must precede both calls below; those write to different directories and do not depend on
    // each other.
    out_dir = argv[1];
    write_polyray_seeds();
    write_call_seeds();
    return 0;
}
