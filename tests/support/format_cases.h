// The shared case table of the formats' own tests
// (tests/scenelib/formats/<name>_test.cpp): the statements every format
// writes, each with the same input in every format's table, and the whole
// text one format writes for each.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scenelib/internal/writer.h"
#include "support/memory_stream.h"
#include "support/scene_capture.h"

namespace scenetest {

using scenelib::SceneFormat;
using scenelib::Vec4;
using Writer = scenelib::SceneDispatcher;

// The whole text write gives in format on a writer of its own: its stream
// in memory, surface_name current, the surface counter at 42 (a generated
// name is txt042) and the mesh resolution 2 by 2.  The scene's end is
// written too, for a format that writes its file there.  A call that
// cannot go on fails the test with its message.
inline std::string writer_text(SceneFormat format, const std::function<void(Writer&)>& write,
                               const char* surface_name = nullptr) {
    MemoryStream memory;
    {
        scenelib::OutputContext context{
            memory.get(), surface_name, 42, static_cast<std::int16_t>(format), 2, 2};
        Writer writer(context, Writer::Names::kept);
        const auto report = [](const scenelib::Failure& failure) {
            ADD_FAILURE() << "the call failed: " << failure.message();
        };
        writer.run(write, report);
        writer.run([](Writer& w) { w.finish(); }, report);
    }
    return memory.text();
}

// The animation's camera.
inline const scenelib::Camera animation_camera = {
    {1, 5, 1.5, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 45, 1, 0.01, 64, 64};

// Looking along +y from (0, -5, 0): d is exact, so every number of the
// camera is known.  A right angle gives s = 2 tan(45 degrees) = 2.
inline const scenelib::Camera camera_along_y = {{0, -5, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 90,
                                                1.25,          0.5,          32,           24};

// A viewpoint's text through the module-wide function, and in *up_after
// the caller's up record as the writer left it.
inline std::string viewpoint_text(SceneFormat format, const scenelib::Camera& c,
                                  Vec4* up_after = nullptr) {
    Vec4 up = c.up;
    const std::string text = scene_text(format, [&] {
        scenelib::write_viewpoint(&c.from, &c.at, &up, c.angle, c.aspect, c.hither,
                                  static_cast<std::int16_t>(c.x_res),
                                  static_cast<std::int16_t>(c.y_res));
    });
    if (up_after != nullptr) *up_after = up;
    return text;
}

// x, y and z as "%g %g %g" writes them.
inline std::string xyz_text(const Vec4& v) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", v.x, v.y, v.z);
    return text;
}

// One call of the writers, with the same input in every format's table.
struct Statement {
    const char* what;  // names it in a failure, and in the check for rows
    // Current when the named text is written.
    const char* surface_name;
    std::function<void(Writer&)> write;
};

// A row: the statement, and the whole text the format writes for it with
// no current surface and with the statement's surface name current.  A
// statement that does not refer to the current surface gives one text.
struct FormatCase {
    FormatCase(const Statement& statement, std::string text)
        : statement(statement), plain(text), named(std::move(text)) {}
    FormatCase(const Statement& statement, std::string plain, std::string named)
        : statement(statement), plain(std::move(plain)), named(std::move(named)) {}

    Statement statement;
    std::string plain;
    std::string named;
};

namespace statements {

inline const Statement viewpoint{"the animation's viewpoint", "caller",
                                 [](Writer& w) { w.viewpoint(animation_camera); }};
// Wider than high, at 40 degrees, with resolutions no picture has.
inline const Statement wide_viewpoint{
    "a wide viewpoint", "caller", [](Writer& w) {
        w.viewpoint({{1, 5, 1.5, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, 40, 1.5, 0.01, -3, 0});
    }};

inline Statement light_of(const char* what, double intensity) {
    return {what, "caller", [intensity](Writer& w) { w.light({1.5, -2, 3, intensity}); }};
}
// 0 of either sign stands for full white.
inline const Statement light_full = light_of("a light of intensity 0", 0.0);
inline const Statement light_negative_zero = light_of("a light of intensity -0", -0.0);
inline const Statement light_half = light_of("a light of intensity 0.5", 0.5);
inline const Statement light_negative = light_of("a light of intensity -0.25", -0.25);
inline const Statement light_minus_two = light_of("a light of intensity -2", -2.0);

inline const Statement background{"a background", "caller", [](Writer& w) {
                                      w.background({0.1, 0.5, 1, 7});
                                  }};

// Every optional line of a surface on, and every one off; a name set by
// the caller is replaced.
inline const Statement surface_full{
    "a surface with every optional line", "caller", [](Writer& w) {
        w.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, 0.3, 0.4, 5, 0.5, 1.33);
    }};
inline const Statement surface_bare{"a surface without optional lines", "caller", [](Writer& w) {
                                        w.surface({1, 0.5, 0.25, 9}, 0.1, 0.6, 0, 0, 0, 0, 1);
                                    }};

inline const Statement polygon{
    "a square polygon", "floor", [](Writer& w) {
        const Vec4 square[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0.5, 1}, {0, 1, 0.5, 1}};
        w.polygon(4, square);
    }};

inline const Statement patch{
    "a patch", "skin", [](Writer& w) {
        const Vec4 corners[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0.25, 1}};
        const Vec4 normals[3] = {{0, 0, 1, 0}, {0.6, 0, 0.8, 0}, {0, 0, 0, 0}};
        w.patch(3, corners, normals);
    }};

// A truncated cone widening from the base (radius 0.5) to the apex
// (radius 1) along the axis (0, 3, 4), of length 5.
inline const Statement cone{"a truncated cone", "spire", [](Writer& w) {
                                Vec4 base{1, -1, 0, 0.5};
                                Vec4 apex{1, 2, 4, 1};
                                w.cone(base, apex, false);
                            }};

inline const Statement box{"a box", "crate", [](Writer& w) {
                               w.box({0, 0.5, -1, 7}, {2, 3, 4, 7});
                           }};

inline const Statement sphere{"a sphere", "ball", [](Writer& w) {
                                  w.sphere({1, -2, 0.5, 3}, false);
                              }};

// About (0, 0, 1) through (1, 2, 3), radii 2 and 0.5; a mesh has the tube
// angles 0 and pi and the sweep angles 0 and pi.
inline const Statement torus{"a torus", "ring", [](Writer& w) {
                                 Vec4 normal{0, 0, 5, 0};
                                 w.torus({1, 2, 3, 1}, normal, 2, 0.5, false);
                             }};

// What every format's table has a row for.
inline const std::vector<const Statement*>& every_format_writes() {
    static const std::vector<const Statement*> list = {
        &viewpoint, &light_full, &light_half, &background, &surface_full, &surface_bare,
        &polygon,   &patch,      &cone,       &box,        &sphere,       &torus};
    return list;
}

}  // namespace statements

// Each row's two texts, and a row for each statement every format writes.
// A binary format's bytes are compared as decode makes them readable (a
// line of text for each field), and its rows hold that text.
inline void expect_format_cases(
    SceneFormat format, const std::vector<FormatCase>& cases,
    const std::function<std::string(const std::string&)>& decode = nullptr) {
    const auto read = [&](const std::string& bytes) { return decode ? decode(bytes) : bytes; };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.statement.what);
        EXPECT_EQ(read(writer_text(format, c.statement.write)), c.plain);
        EXPECT_EQ(read(writer_text(format, c.statement.write, c.statement.surface_name)), c.named)
            << "with the surface name \"" << c.statement.surface_name << "\"";
    }
    for (const Statement* s : statements::every_format_writes()) {
        bool found = false;
        for (const FormatCase& c : cases) found = found || c.statement.what == std::string(s->what);
        EXPECT_TRUE(found) << "no row for " << s->what;
    }
}

// A patch of count corners in format ends the run with message, on the
// scene's stream and on standard error, and writes nothing of itself.
inline void expect_patch_count_ends_the_run(SceneFormat format, int count,
                                            const std::string& message) {
    const Vec4 corners[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0.25, 1}, {-1, 0.5, 0, 1}};
    const Vec4 normals[4] = {{0, 0, 1, 0}, {0.6, 0, 0.8, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}};
    const ChildResult result = run_in_child([&] {
        scenelib::set_output_format(format);
        scenelib::set_surface_name("skin");
        scenelib::write_patch(static_cast<std::int16_t>(count), corners, normals);
    });
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    // Nothing of the patch itself, only the message: in the scene and for
    // whoever runs the program.
    EXPECT_EQ(result.stream_text, message);
    EXPECT_EQ(result.stderr_text, message);
}

}  // namespace scenetest
