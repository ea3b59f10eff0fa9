// 3MF: the package's entries (every CRC and size checked against its
// bytes), the whole model of each statement, and the ZIP records.
#include <gtest/gtest.h>

#include "scenelib/formats/shared/mesh_scene.h"
#include "scenelib/formats/shared/zip_writer.h"
#include "support/format_cases.h"
#include "support/mesh_files.h"

namespace {

using namespace scenetest::statements;
using scenetest::FormatCase;
using scenetest::SceneFormat;

// The model's text, after the names of the package's entries in order.
std::string package_text(const std::string& bytes) {
    const scenetest::ZipEntries zip = scenetest::read_zip(bytes);
    if (!zip.error.empty()) return "error: " + zip.error;
    const auto model = zip.entries.find("3D/3dmodel.model");
    return zip.order + (model == zip.entries.end() ? "" : model->second);
}

const std::string model_head =
    "[Content_Types].xml\n"
    "_rels/.rels\n"
    "3D/3dmodel.model\n"
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<model unit=\"millimeter\" xml:lang=\"en-US\" "
    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
    " <resources>\n";

// A model of one base material and the objects given, each with a build item.
std::string model(const std::string& base, const std::string& objects, int count) {
    std::string text = model_head + "  <basematerials id=\"1\">\n   <base name=\"" + base +
                       "\" displaycolor=\"#FFFFFF\"/>\n  </basematerials>\n" + objects +
                       " </resources>\n <build>\n";
    for (int k = 0; k < count; ++k)
        text += "  <item objectid=\"" + std::to_string(k + 2) + "\"/>\n";
    return text + " </build>\n</model>\n";
}

FormatCase object(const scenetest::Statement& statement, const std::string& objects) {
    return {statement, model("scenelib-plain", objects, 1),
            model(statement.surface_name, objects, 1)};
}

const std::string empty_scene = model_head + " </resources>\n <build>\n </build>\n</model>\n";

// A surface is a base of its generated name and colour.
std::string surface_model() {
    return model_head +
           "  <basematerials id=\"1\">\n"
           "   <base name=\"txt042\" displaycolor=\"#FF8040\"/>\n"
           "  </basematerials>\n"
           " </resources>\n <build>\n </build>\n</model>\n";
}

// Without a viewpoint the caller's up is +Y: mirrored, then a quarter turn
// about x onto +Z, (x, y, z) -> (x, z, y).
const char* const threemf_polygon =
    "  <object id=\"2\" type=\"model\" pid=\"1\" pindex=\"0\">\n"
    "   <mesh>\n"
    "    <vertices>\n"
    "     <vertex x=\"0\" y=\"0\" z=\"0\"/>\n"
    "     <vertex x=\"1\" y=\"0.5\" z=\"1\"/>\n"
    "     <vertex x=\"1\" y=\"0\" z=\"0\"/>\n"
    "     <vertex x=\"0\" y=\"0.5\" z=\"1\"/>\n"
    "    </vertices>\n"
    "    <triangles>\n"
    "     <triangle v1=\"0\" v2=\"1\" v3=\"2\"/>\n"
    "     <triangle v1=\"0\" v2=\"3\" v3=\"1\"/>\n"
    "    </triangles>\n"
    "   </mesh>\n"
    "  </object>\n";

const char* const threemf_patch =
    "  <object id=\"2\" type=\"model\" pid=\"1\" pindex=\"0\">\n"
    "   <mesh>\n"
    "    <vertices>\n"
    "     <vertex x=\"0\" y=\"0\" z=\"0\"/>\n"
    "     <vertex x=\"0\" y=\"0.25\" z=\"1\"/>\n"
    "     <vertex x=\"1\" y=\"0\" z=\"0\"/>\n"
    "    </vertices>\n"
    "    <triangles>\n"
    "     <triangle v1=\"0\" v2=\"1\" v3=\"2\"/>\n"
    "    </triangles>\n"
    "   </mesh>\n"
    "  </object>\n";

// Eight corners shared by the faces, each face turned away from the
// box's middle.
const char* const threemf_box =
    "  <object id=\"2\" type=\"model\" pid=\"1\" pindex=\"0\">\n"
    "   <mesh>\n"
    "    <vertices>\n"
    "     <vertex x=\"0\" y=\"4\" z=\"0.5\"/>\n"
    "     <vertex x=\"0\" y=\"-1\" z=\"3\"/>\n"
    "     <vertex x=\"0\" y=\"4\" z=\"3\"/>\n"
    "     <vertex x=\"0\" y=\"-1\" z=\"0.5\"/>\n"
    "     <vertex x=\"2\" y=\"-1\" z=\"0.5\"/>\n"
    "     <vertex x=\"2\" y=\"4\" z=\"3\"/>\n"
    "     <vertex x=\"2\" y=\"-1\" z=\"3\"/>\n"
    "     <vertex x=\"2\" y=\"4\" z=\"0.5\"/>\n"
    "    </vertices>\n"
    "    <triangles>\n"
    "     <triangle v1=\"0\" v2=\"1\" v3=\"2\"/>\n"
    "     <triangle v1=\"0\" v2=\"3\" v3=\"1\"/>\n"
    "     <triangle v1=\"4\" v2=\"5\" v3=\"6\"/>\n"
    "     <triangle v1=\"4\" v2=\"7\" v3=\"5\"/>\n"
    "     <triangle v1=\"3\" v2=\"6\" v3=\"1\"/>\n"
    "     <triangle v1=\"3\" v2=\"4\" v3=\"6\"/>\n"
    "     <triangle v1=\"7\" v2=\"2\" v3=\"5\"/>\n"
    "     <triangle v1=\"7\" v2=\"0\" v3=\"2\"/>\n"
    "     <triangle v1=\"4\" v2=\"0\" v3=\"7\"/>\n"
    "     <triangle v1=\"4\" v2=\"3\" v3=\"0\"/>\n"
    "     <triangle v1=\"1\" v2=\"5\" v3=\"2\"/>\n"
    "     <triangle v1=\"1\" v2=\"6\" v3=\"5\"/>\n"
    "    </triangles>\n"
    "   </mesh>\n"
    "  </object>\n";

TEST(ThreeMf, EveryStatement) {
    const std::vector<FormatCase> cases = scenetest::mesh_format_cases(
        SceneFormat::threemf, package_text, empty_scene, surface_model(),
        object(polygon, threemf_polygon), object(patch, threemf_patch), object(box, threemf_box));
    scenetest::expect_format_cases(SceneFormat::threemf, cases, package_text);
}

using scenelib::SceneWriter;

// The check value of CRC-32 (IEEE), in pieces of any size.
TEST(ThreeMf, TheCrcIsIeees) {
    scenelib::Crc32 crc;
    crc.add("1234", 4);
    crc.add("56789", 5);
    EXPECT_EQ(crc.value(), 0xCBF43926u);
    EXPECT_EQ(scenelib::Crc32().value(), 0u);
}

// Each entry stored (method 0), version 2.0, no flags, the DOS date of
// 1980-01-01 so that a scene gives the same bytes every time; the end
// record counts the three entries and no comment follows it.
TEST(ThreeMf, TheArchiveHoldsThreeStoredEntries) {
    const std::string bytes = scenetest::written_bytes(SceneFormat::threemf, [](SceneWriter& w) {
        w.polygon({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}});
    });
    const scenetest::ZipEntries zip = scenetest::read_zip(bytes);
    ASSERT_EQ(zip.error, "");
    EXPECT_EQ(zip.order, "[Content_Types].xml\n_rels/.rels\n3D/3dmodel.model\n");
    EXPECT_EQ(scenetest::le_u32(bytes, 0), 0x04034b50u);
    EXPECT_EQ(scenetest::le_u16(bytes, 4), 20u);     // version needed
    EXPECT_EQ(scenetest::le_u16(bytes, 6), 0u);      // flags
    EXPECT_EQ(scenetest::le_u16(bytes, 8), 0u);      // stored
    EXPECT_EQ(scenetest::le_u16(bytes, 10), 0u);     // 00:00
    EXPECT_EQ(scenetest::le_u16(bytes, 12), 0x21u);  // 1980-01-01
    const std::size_t end = bytes.size() - 22;
    EXPECT_EQ(scenetest::le_u16(bytes, end + 8), 3u);
    EXPECT_EQ(scenetest::le_u16(bytes, end + 20), 0u);
    EXPECT_EQ(zip.entries.at("_rels/.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
              " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
              "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
              "</Relationships>\n");
    EXPECT_EQ(zip.entries.at("[Content_Types].xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Types "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
              " <Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
              " <Default Extension=\"model\" "
              "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
              "</Types>\n");
}

// A call whose text could take the archive past its 32-bit sizes is
// refused before anything of it is stored.
TEST(ThreeMf, ACallPastTheArchivesSizeIsRefused) {
    scenelib::set_mesh_file_limit(4000);
    std::string message;
    const std::string bytes = scenetest::written_bytes(SceneFormat::threemf, [&](SceneWriter& w) {
        w.polygon({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}});
        message = scenetest::refusal([&] {
            w.set_mesh_resolution(8, 8);
            w.sphere({0, 0, 0, 1});
        });
    });
    scenelib::set_mesh_file_limit(0);
    EXPECT_EQ(message,
              "3mf: the scene could pass 4000 bytes, the most a ZIP archive without ZIP64 holds");
    const std::string model = scenetest::read_zip(bytes).entries["3D/3dmodel.model"];
    EXPECT_EQ(model.find("<object id=\"3\""), std::string::npos);
    EXPECT_NE(model.find("<object id=\"2\""), std::string::npos);
}

}  // namespace
