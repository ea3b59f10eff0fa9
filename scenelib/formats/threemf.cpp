// 3MF (.3mf): the 3MF Core package, a ZIP archive (shared/zip_writer.h) of
// three stored entries: [Content_Types].xml, _rels/.rels and
// 3D/3dmodel.model.  The model is in millimetres (the caller's units are
// taken as such), right-handed with +Z up, the build direction of a
// printer, so the scene is mirrored and its up turned onto +Z; that turn
// is known only from the last viewpoint, and the scene is kept until its
// end (shared/mesh_scene.h) and written by finish().  Each surface is a
// base of one basematerials group (its colour as displaycolor), each
// primitive call an object of type model with its mesh and that base, and
// a build item.  A ZIP entry states its CRC and size before its bytes, so
// the model's text is made twice: once for them, once to write.  No camera,
// lights or background.
#include <charconv>
#include <cstring>
#include <string>

#include "scenelib/formats/shared/mesh_scene.h"
#include "scenelib/formats/shared/zip_writer.h"

namespace scenelib {

namespace {

const char* const content_types =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    " <Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    " <Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
    "</Types>\n";

const char* const relationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
    "</Relationships>\n";

const char* const model_name = "3D/3dmodel.model";

// The most text a vertex, a triangle, an object and a material take, the
// numbers at their longest: what a call is refused by, before its size is
// known, where the archive could pass its 32-bit sizes.
constexpr std::uint64_t vertex_most = 40 + 3 * 16;
constexpr std::uint64_t triangle_most = 40 + 3 * 10;
constexpr std::uint64_t object_most = 160;
constexpr std::uint64_t material_most = 80;
constexpr std::uint64_t package_most = 2048;

// The model's text in pieces, each handed to sink(data, length).
template <class Sink>
class Text {
public:
    explicit Text(Sink& sink) : sink_(sink) {}
    ~Text() { flush(); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    Text& operator<<(const char* text) {
        const std::size_t length = std::strlen(text);
        if (used_ + length > sizeof buffer_) flush();
        if (length > sizeof buffer_) {
            sink_(text, length);
        } else {
            std::memcpy(buffer_ + used_, text, length);
            used_ += length;
        }
        return *this;
    }
    Text& operator<<(std::uint64_t value) {
        room();
        used_ = static_cast<std::size_t>(
            std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value).ptr - buffer_);
        return *this;
    }
    // The shortest digits that read back as the same 32-bit float.
    Text& operator<<(float value) {
        room();
        used_ = static_cast<std::size_t>(
            std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value + 0.0f).ptr - buffer_);
        return *this;
    }

private:
    void room() {
        if (used_ + 64 > sizeof buffer_) flush();
    }
    void flush() {
        if (used_ > 0) sink_(buffer_, used_);
        used_ = 0;
    }

    Sink& sink_;
    char buffer_[16384];
    std::size_t used_ = 0;
};

// #RRGGBB of a colour held to [0, 1].
void put_colour(char (&to)[8], const double (&color)[3]) {
    static const char hex[] = "0123456789ABCDEF";
    to[0] = '#';
    for (int k = 0; k < 3; ++k) {
        const unsigned char byte = colour_byte(color[k]);
        to[1 + 2 * k] = hex[byte >> 4];
        to[2 + 2 * k] = hex[byte & 15];
    }
    to[7] = '\0';
}

class ThreeMf final : public MeshScene {
public:
    static constexpr FormatDescription description{
        SceneFormat::threemf,
        "3mf",
        {".3mf", Handedness::right_converted, Encoding::binary},
        natively,
        nullptr,
        "viewpoint, light, background"};

    ThreeMf() : MeshScene("3mf", 2, false) {}

    void finish(Output& out) override {
        if (file_begun()) return;
        Crc32 crc;
        std::uint64_t size = 0;
        auto measure = [&](const char* data, std::size_t length) {
            crc.add(data, length);
            size += length;
        };
        model_text(measure);
        const std::uint64_t types_size = std::strlen(content_types);
        const std::uint64_t rels_size = std::strlen(relationships);
        const std::uint64_t total = ZipWriter::overhead("[Content_Types].xml") + types_size +
                                    ZipWriter::overhead("_rels/.rels") + rels_size +
                                    ZipWriter::overhead(model_name) + size + ZipWriter::end_bytes;
        if (total > limit()) fail_size_limit(out);
        begin_file();
        ZipWriter zip;
        entry(out, zip, "[Content_Types].xml", content_types);
        entry(out, zip, "_rels/.rels", relationships);
        const std::string header = zip.begin_entry(model_name, crc.value(), size);
        out.append(header.data(), header.size());
        auto write = [&out](const char* data, std::size_t length) { out.append(data, length); };
        model_text(write);
        const std::string directory = zip.end_archive();
        out.append(directory.data(), directory.size());
    }

protected:
    void check_room(Output& out, const Totals& after) const override {
        const std::uint64_t most = package_most + after.objects * object_most +
                                   (materials().size() + 1) * material_most +
                                   after.corners * vertex_most + after.triangles * triangle_most;
        if (most > limit()) fail_size_limit(out);
    }

private:
    [[noreturn]] void fail_size_limit(Output& out) const {
        out.fail("3mf: the scene could pass %d bytes, the most a ZIP archive without ZIP64 holds\n",
                 static_cast<long long>(limit()));
    }

    static void entry(Output& out, ZipWriter& zip, const char* name, const char* text) {
        const std::size_t length = std::strlen(text);
        Crc32 crc;
        crc.add(text, length);
        const std::string header = zip.begin_entry(name, crc.value(), length);
        out.append(header.data(), header.size());
        out.append(text, length);
    }

    template <class Sink>
    void model_text(Sink& sink) const {
        Text<Sink> t(sink);
        t << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<model unit=\"millimeter\" xml:lang=\"en-US\" "
             "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
             " <resources>\n";
        // Surface names are identifiers: no character needs escaping.
        if (!materials().empty()) {
            t << "  <basematerials id=\"1\">\n";
            for (const MeshMaterial& m : materials()) {
                char colour[8];
                put_colour(colour, m.color);
                t << "   <base name=\"" << (m.name.empty() ? plain_material_name : m.name.c_str())
                  << "\" displaycolor=\"" << colour << "\"/>\n";
            }
            t << "  </basematerials>\n";
        }
        const FileFrame frame = file_frame();
        std::uint64_t id = 2;
        for (const MeshObject& o : objects()) {
            t << "  <object id=\"" << id++ << "\" type=\"model\" pid=\"1\" pindex=\""
              << std::uint64_t{o.material} << "\">\n   <mesh>\n    <vertices>\n";
            for (std::uint64_t c = o.first_corner; c < o.first_corner + o.corner_count; ++c) {
                double p[3];
                frame.apply(positions()[c].v, p);
                t << "     <vertex x=\"" << static_cast<float>(p[0]) << "\" y=\""
                  << static_cast<float>(p[1]) << "\" z=\"" << static_cast<float>(p[2]) << "\"/>\n";
            }
            t << "    </vertices>\n    <triangles>\n";
            for (std::uint64_t k = 0; k < o.index_count; k += 3) {
                t << "     <triangle v1=\"" << std::uint64_t{indices()[o.first_index + k]}
                  << "\" v2=\"" << std::uint64_t{indices()[o.first_index + k + 1]} << "\" v3=\""
                  << std::uint64_t{indices()[o.first_index + k + 2]} << "\"/>\n";
            }
            t << "    </triangles>\n   </mesh>\n  </object>\n";
        }
        t << " </resources>\n <build>\n";
        for (std::uint64_t k = 0; k < objects().size(); ++k)
            t << "  <item objectid=\"" << k + 2 << "\"/>\n";
        t << " </build>\n</model>\n";
    }
};

}  // namespace

const Format& threemf_format() { return format_instance<ThreeMf>(); }

}  // namespace scenelib
