// The writer object's checks: a bad argument is refused, in every format,
// with a message that names the call and the argument, before any text;
// what may be intended is still written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "scenelib/scenelib.h"

namespace {

using scenelib::Light;
using scenelib::SceneFormat;
using scenelib::SceneWriter;
using scenelib::Vec4;

// A NaN compares false with every number, so a range test such as x <= 0 lets it through; the rows
// that use it need a check for finiteness of its own.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The text of a writer that has a camera, then runs call.
std::string text_after(SceneFormat format, const std::function<void(SceneWriter&)>& call) {
    // open_memstream allocates the buffer and sets both variables only when the stream is flushed
    // or closed. They are therefore read after fclose, and the buffer is then released with free.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    {
        // The inner block ends the writer's life before the stream is closed, so anything its
        // destructor writes still has an open stream and is part of the returned text.
        SceneWriter writer(memory, format);
        call(writer);
    }
    std::fclose(memory);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// A good camera, from which each viewpoint row changes what it tests. The view direction at - from
// is (0, 6, -2), which is not parallel to up.
const Vec4 from{0, -6, 2, 1}, at{0, 0, 0, 1}, up{0, 0, 1, 0};

// Each row makes one call and gives the complete message expected from it, so a change of wording
// in the library has to be made here as well. The message must not depend on the format, because
// every row is run in all of them.
const struct BadCall {
    const char* what;
    std::function<void(SceneWriter&)> call;
    const char* message;
} bad_calls[] = {
    {"zero up",
     [](SceneWriter& w) {
         // A zero vector has no direction, so it gets this message and not the one about being
         // parallel to the view.
         w.viewpoint(from, at, {0, 0, 0, 0}, 45, 1, 0.1, 8, 8);
     },
     "viewpoint: up is zero"},
    {"from at at", [](SceneWriter& w) { w.viewpoint(at, at, up, 45, 1, 0.1, 8, 8); },
     "viewpoint: from and at are the same point (0, 0, 0)"},
    {"up along the view",
     [](SceneWriter& w) {
         // This up is half the view direction (0, 6, -2), so it is parallel to it without being
         // equal to it.
         w.viewpoint(from, at, {0, 3, -1, 0}, 45, 1, 0.1, 8, 8);
     },
     "viewpoint: up is parallel to the view direction"},
    {"angle 0", [](SceneWriter& w) { w.viewpoint(from, at, up, 0, 1, 0.1, 8, 8); },
     "viewpoint: angle 0 is not between 0 and 180 degrees"},
    {"NaN angle", [](SceneWriter& w) { w.viewpoint(from, at, up, nan, 1, 0.1, 8, 8); },
     "viewpoint: angle nan is not finite"},
    {"negative aspect", [](SceneWriter& w) { w.viewpoint(from, at, up, 45, -1, 0.1, 8, 8); },
     "viewpoint: aspect -1 is not positive"},
    {"zero resolution", [](SceneWriter& w) { w.viewpoint(from, at, up, 45, 1, 0.1, 0, 8); },
     "viewpoint: resolution 0 by 8 is not positive"},
    {"infinite from",
     [](SceneWriter& w) {
         w.viewpoint({inf, 0, 0, 1}, at, up, 45, 1, 0.1, 8, 8);
     },
     "viewpoint: from (inf, 0, 0) is not finite"},
    {"NaN light",
     [](SceneWriter& w) {
         w.light(Light{0, nan, 0, 1});
     },
     "light: position (0, nan, 0) is not finite"},
    {"infinite intensity",
     [](SceneWriter& w) {
         // The fourth number is the intensity. Being negative is no reason to refuse it, as the
         // light of -0.5 further down is written; being infinite is.
         w.light(Light{0, 0, 0, -inf});
     },
     "light: intensity -inf is not finite"},
    {"NaN background",
     [](SceneWriter& w) {
         w.background({nan, 0, 0, 0});
     },
     "background: color (nan, 0, 0) is not finite"},
    {"NaN diffuse",
     [](SceneWriter& w) {
         w.surface({1, 1, 1, 0}, 0.1, nan, 0, 0, 10, 0, 1);
     },
     "surface: diffuse nan is not finite"},
    {"negative ior",
     [](SceneWriter& w) {
         w.surface({1, 1, 1, 0}, 0.1, 0.7, 0, 0, 10, 0.5, -1);
     },
     "surface: ior -1 is not positive"},
    {"NaN polygon corner",
     [](SceneWriter& w) {
         // Only the third vertex is bad, so the message shows that the check goes past the first
         // one and quotes the vertex at fault.
         w.polygon({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, inf, 0, 1}});
     },
     "polygon: vertex (0, inf, 0) is not finite"},
    {"NaN patch normal",
     [](SceneWriter& w) {
         w.patch({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}},
                 {{0, 0, 1, 0}, {0, 0, nan, 0}, {0, 0, 1, 0}});
     },
     "patch: normal (0, 0, nan) is not finite"},
    {"cone of no length",
     [](SceneWriter& w) {
         // The fourth number of each end is its radius. The radii 1 and 0.5 differ, yet the ends
         // count as the same point because only x, y and z are compared.
         w.cone({1, 2, 3, 1}, {1, 2, 3, 0.5});
     },
     "cone: base and apex are the same point (1, 2, 3)"},
    {"cone of no radius",
     [](SceneWriter& w) {
         // It takes both radii being 0 to be refused; a cone with one radius of 0 comes to a point
         // and is accepted below.
         w.cone_mesh({0, 0, 0, 0}, {0, 0, 1, 0});
     },
     "cone_mesh: both radii are 0"},
    {"cone of NaN radius",
     [](SceneWriter& w) {
         w.cone({0, 0, 0, nan}, {0, 0, 1, 1});
     },
     "cone: base's radius nan is not finite"},
    {"NaN box",
     [](SceneWriter& w) {
         w.box({0, 0, 0, 1}, {1, nan, 1, 1});
     },
     "box: corner2 (1, nan, 1) is not finite"},
    {"sphere of radius -1",
     [](SceneWriter& w) {
         w.sphere({0, 0, 0, -1});
     },
     "sphere: radius -1 is not positive"},
    {"sphere mesh of radius 0",
     [](SceneWriter& w) {
         w.sphere_mesh({0, 0, 0, 0});
     },
     "sphere_mesh: radius 0 is not positive"},
    {"torus about no axis",
     [](SceneWriter& w) {
         w.torus({0, 0, 0, 1}, {0, 0, 0, 0}, 1, 0.2);
     },
     "torus: normal (0, 0, 0) is zero"},
    {"torus of no tube",
     [](SceneWriter& w) {
         w.torus({0, 0, 0, 1}, {0, 0, 1, 0}, 1, 0);
     },
     "torus: minor_radius 0 is not positive"},
    {"torus mesh of negative radius",
     [](SceneWriter& w) {
         w.torus_mesh({0, 0, 0, 1}, {0, 0, 1, 0}, -1, 0.2);
     },
     "torus_mesh: major_radius -1 is not positive"},
    {"negative exponent",
     [](SceneWriter& w) {
         // The limit itself is allowed: exponents of 0 are among the calls that must be written.
         w.superquadric({0, 0, 0, 1}, 1, 1, 1, 1, -0.5);
     },
     "superquadric: lon_exponent -0.5 is negative"},
    {"a radius beyond 1e100",
     [](SceneWriter& w) {
         // 1e155 is a finite double, but its square, 1e310, is not. At the limit of 1e100 even a
         // cube, 1e300, still fits.
         w.sphere({0, 0, 0, 1e155});
     },
     "sphere: radius 1e+155 is outside the sizes a scene may have (0, or 1e-100 to 1e100)"},
    {"a corner beyond 1e100",
     [](SceneWriter& w) {
         // Each corner is finite, but the width between them, 3.4e308, is beyond the largest
         // double, about 1.8e308. Both corners are out of range and the first is the one reported.
         w.box({-1.7e308, 0, 0, 1}, {1.7e308, 1, 1, 1});
     },
     "box: corner1 (-1.7e+308, 0, 0) has a number that is outside the sizes a scene may have "
     "(0, or 1e-100 to 1e100)"},
    {"a denormal angle", [](SceneWriter& w) { w.viewpoint(from, at, up, 1e-310, 1, 0.1, 8, 8); },
     "viewpoint: angle 1e-310 is outside the sizes a scene may have (0, or 1e-100 to 1e100)"},
    {"a highlight too narrow for an exponent",
     [](SceneWriter& w) {
         // 1e-7 is well inside the permitted sizes, so this needs a check of its own: the cosine
         // of so small an angle in degrees rounds to exactly 1 in a double.
         w.surface({1, 1, 1, 0}, 0.1, 0.7, 0, 0.3, 1e-7, 0, 1);
     },
     "surface: highlight_angle 1e-07 is too small to give a Phong exponent"},
    {"exponents whose normals overflow",
     [](SceneWriter& w) {
         // Every argument here is acceptable taken alone. What is refused is the result of the
         // mesh's arithmetic, so that has to be known before the first line of text is written.
         w.superquadric({0, 0, 0, 1}, 1, 1, 1, 12, 12);
     },
     "superquadric: the mesh's arithmetic overflows at these sizes and exponents (a corner or "
     "normal would not be finite)"},
    {"a name with a newline",
     [](SceneWriter& w) {
         // Whether a name is refused depends on the format, so the row switches to polyray first
         // and gets the same message whichever format the loop started with. The newline appears
         // as \x0a, which keeps the message on one line.
         w.set_format(SceneFormat::polyray);
         w.set_surface_name("a\nb");
     },
     "set_surface_name: polyray cannot carry it: the name \"a\\x0ab\" is not one of letters, "
     "digits and _ that begins with no digit"},
    {"NaN superquadric radius",
     [](SceneWriter& w) {
         w.superquadric({0, 0, 0, 1}, 1, nan, 1, 1, 1);
     },
     "superquadric: radius_y nan is not finite"},
};

TEST(SceneWriterChecks, ABadCallIsRefusedInEveryFormatBeforeAnyText) {
    // The codes from 0 to format_count() - 1 are cast straight to the enum, so its values must run
    // without gaps for every format to be tried.
    for (int code = 0; code < scenelib::format_count(); ++code) {
        const auto format = static_cast<SceneFormat>(code);
        // The text of a writer that is given no calls is the standard of comparison, so whatever a
        // format writes merely on opening and closing does not count against the bad call.
        const std::string nothing = text_after(format, [](SceneWriter&) {});
        for (const BadCall& c : bad_calls) {
            SCOPED_TRACE(std::string(scenelib::format_name(format)) + ": " + c.what);
            const std::string text = text_after(format, [&](SceneWriter& w) {
                // The exception is caught inside the callback, so text_after goes on to close its
                // stream and return what was written up to the refusal.
                try {
                    c.call(w);
                    ADD_FAILURE() << "no SceneError";
                } catch (const scenelib::SceneError& e) {
                    EXPECT_STREQ(e.what(), c.message);
                }
            });
            EXPECT_EQ(text, nothing);
        }
    }
}

// The setters are refused as well as the calls that draw, and a second finish throws instead of
// being ignored. Only exceptions matter here, so the writer is given no stream.
TEST(SceneWriterChecks, NoCallFollowsFinish) {
    SceneWriter writer(nullptr, SceneFormat::nff);
    writer.finish();
    EXPECT_THROW(writer.set_format(SceneFormat::polyray), scenelib::SceneError);
    EXPECT_THROW(writer.set_surface_name("wood"), scenelib::SceneError);
    EXPECT_THROW(writer.set_mesh_resolution(2, 2), scenelib::SceneError);
    EXPECT_THROW(writer.sphere({0, 0, 0, 1}), scenelib::SceneError);
    EXPECT_THROW(writer.finish(), scenelib::SceneError);
}

// What may be intended goes through: a light that darkens, a spindle
// torus, a polygon of no area, the flat-sided superquadric's exponent 0.
TEST(SceneWriterChecks, WhatMayBeIntendedIsWritten) {
    // The light must stay first, because the last check of the test picks it out as kept[0].
    const std::function<void(SceneWriter&)> kept[] = {
        [](SceneWriter& w) {
            w.light(Light{1, 2, 3, -0.5});
        },
        [](SceneWriter& w) {
            // The tube's radius 1 is larger than the ring's 0.5, so the tube overlaps itself
            // across the axis. Both are positive, which is all that the checks ask of them.
            w.torus({0, 0, 0, 1}, {0, 0, 1, 0}, 0.5, 1, true);
        },
        [](SceneWriter& w) {
            // The three corners lie on the x axis, so the polygon has no area and no normal can be
            // worked out from it.
            w.polygon({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}});
        },
        [](SceneWriter& w) {
            w.superquadric({0, 0, 0, 1}, 1, 1, 1, 0, 0);
        },
        [](SceneWriter& w) {
            w.cone({0, 0, 0, 1}, {0, 0, 1, 0});
        },
    };
    // Each call runs twice, on a new writer each time, so the second check does not depend on what
    // the first left behind.
    for (const auto& call : kept) {
        EXPECT_NO_THROW(text_after(SceneFormat::polyray, call));
        EXPECT_NE(text_after(SceneFormat::polyray, call), "");
    }
    // The NFF line has the position alone: the intensity of -0.5 is accepted but does not show in
    // the text.
    EXPECT_EQ(text_after(SceneFormat::nff, kept[0]), "l 1 2 3\n");
}

// An up along the line of sight is refused by the angle between them,
// whatever their sizes: at 1e-85 the squares of a perpendicular camera's
// cross product would vanish, at 1e85 those of a parallel one pass the
// largest double.  A turn of 1e-12 is parallel, one of 1e-6 is not.
TEST(SceneWriterChecks, UpAlongTheViewIsAnAngleAtEverySize) {
    // All 25 pairs are tried, since a test that is not scaled can fail through either length or
    // through their product. For two lengths of 1e-85 the cross product is 1e-170, and its square,
    // 1e-340, is 0 in a double.
    const double sizes[] = {1e-85, 1e-10, 1, 1e10, 1e85};
    // Inside these loops up is a length and hides the vector of that name above.
    for (const double view : sizes)
        for (const double up : sizes) {
            char sizes_text[64];
            std::snprintf(sizes_text, sizeof sizes_text, "view %g, up %g", view, up);
            SCOPED_TRACE(sizes_text);
            // The message of the viewpoint's refusal, or "".
            const auto refusal = [view](const Vec4& up_vector) {
                std::string message;
                text_after(SceneFormat::nff, [&](SceneWriter& w) {
                    try {
                        // The camera looks along +y from a distance of view, so the angle of
                        // up_vector to the line of sight depends only on its y and z.
                        w.viewpoint({0, -view, 0, 1}, {0, 0, 0, 1}, up_vector, 45, 1, 0.1, 8, 8);
                    } catch (const scenelib::SceneError& e) {
                        message = e.what();
                    }
                });
                return message;
            };
            EXPECT_EQ(refusal({0, 0, up, 0}), "");
            EXPECT_EQ(refusal({0, up, up * 1e-6, 0}), "");
            // At the smallest size the z here is 1e-85 * 1e-12 = 1e-97, still above the least size
            // of 1e-100, so it is the parallel check that answers and not the one on sizes.
            EXPECT_EQ(refusal({0, up, up * 1e-12, 0}),
                      "viewpoint: up is parallel to the view direction");
        }
}

// A caller's surface name: escaped where the format has escapes, refused
// where it has none, and free where no name is written.
TEST(SceneWriterChecks, ASurfaceNameTheFormatCannotCarryIsRefused) {
    // The end of the message is the same for each format that wants an identifier; the rows put
    // the call and the format's name in front.
    const std::string not_identifier =
        " cannot carry it: the name \"" + std::string("my wood") +
        "\" is not one of letters, digits and _ that begins with no digit";
    const struct {
        SceneFormat format;
        const char* name;
        std::string message;  // empty: taken
    } cases[] = {
        {SceneFormat::x3d, "my wood", "set_surface_name: x3d" + not_identifier},
        {SceneFormat::povray2, "my wood", "set_surface_name: povray2" + not_identifier},
        {SceneFormat::polyray, "my wood", "set_surface_name: polyray" + not_identifier},
        {SceneFormat::rayshade, "my wood", "set_surface_name: rayshade" + not_identifier},
        {SceneFormat::x3d, "wood_2", ""},
        {SceneFormat::x3d, "2wood",
         "set_surface_name: x3d cannot carry it: the name \"2wood\" is not one of letters, "
         "digits and _ that begins with no digit"},
        {SceneFormat::pbrt, "say \"wood\"\\\n", ""},
        {SceneFormat::pbrt, "bell\a",
         "set_surface_name: pbrt cannot carry it: the name has a control character that pbrt "
         "cannot read"},
        {SceneFormat::nff, "any name \" at all", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneWriter writer(nullptr, c.format);
        if (c.message.empty()) {
            EXPECT_NO_THROW(writer.set_surface_name(c.name));
            // The name is handed back exactly as it was given, quotes and backslash included, so
            // any escaping belongs to the written text and not to the stored name.
            EXPECT_EQ(writer.surface_name(), c.name);
            continue;
        }
        // "kept" is a plain identifier, which all these formats take. It gives the refused call an
        // earlier name to leave in place, which the last check looks for.
        writer.set_surface_name("kept");
        try {
            writer.set_surface_name(c.name);
            ADD_FAILURE() << "no SceneError";
        } catch (const scenelib::SceneError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(writer.surface_name(), "kept");
    }
}

TEST(SceneWriterChecks, PbrtEscapesTheNameAndAFormatThatCannotCarryItIsRefused) {
    EXPECT_EQ(text_after(SceneFormat::pbrt,
                         [](SceneWriter& w) {
                             // Without the C++ escapes the name is say "oak", a backslash and a
                             // tab. In the pbrt text each quote and the backslash gain a backslash
                             // in front, and the tab becomes \t.
                             w.set_surface_name("say \"oak\"\\\t");
                             // The name appears inside the sphere's own block, so an object has to
                             // follow set_surface_name for the test to see it.
                             w.sphere({0, 0, 0, 1});
                         }),
              "AttributeBegin\n"
              "  NamedMaterial \"say \\\"oak\\\"\\\\\\t\"\n"
              "  Translate 0 0 0\n"
              "  Shape \"sphere\" \"float radius\" [ 1 ]\n"
              "AttributeEnd\n");
    SceneWriter writer(nullptr, SceneFormat::nff);
    // NFF takes this name because it never writes one, so the name has to be checked again when
    // the format changes.
    writer.set_surface_name("a b");
    EXPECT_THROW(writer.set_format(SceneFormat::x3d), scenelib::SceneError);
    // The refused change leaves the writer in its old format, and it can still be moved to pbrt,
    // which accepts a name with a space.
    EXPECT_EQ(writer.format(), SceneFormat::nff);
    writer.set_format(SceneFormat::pbrt);
    EXPECT_EQ(writer.format(), SceneFormat::pbrt);
}

}  // namespace
