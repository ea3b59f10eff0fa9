// The mesh files read back field by field, as the tests compare them: a
// binary STL or PLY as lines of text ("%g" of each float), a ZIP archive of
// stored entries as its entries (every CRC and size checked against the
// bytes), each with what went wrong in error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "scenelib/mesh.h"
#include "scenelib/scenelib.h"
#include "support/format_cases.h"
#include "support/glb_file.h"
#include "support/streams.h"

namespace scenetest {

// What one SceneWriter on a temporary file writes for the calls and its
// finish().
inline std::string written_bytes(scenelib::SceneFormat format,
                                 const std::function<void(scenelib::SceneWriter&)>& calls) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "error: no temporary file";
    {
        scenelib::SceneWriter writer(file, format);
        calls(writer);
        writer.finish();
    }
    const std::string bytes = read_all(file);
    std::fclose(file);
    return bytes;
}

// The message of the SceneError call throws, or "" where it throws none.
inline std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const scenelib::SceneError& error) {
        return error.what();
    }
    return "";
}

inline std::uint32_t le_u32(const std::string& bytes, std::size_t at) {
    return little_u32(bytes, at);
}

inline std::uint32_t le_u16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

inline float le_f32(const std::string& bytes, std::size_t at) {
    const std::uint32_t word = le_u32(bytes, at);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

inline std::string floats_text(const std::string& bytes, std::size_t at, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%g", k == 0 ? "" : " ",
                      static_cast<double>(le_f32(bytes, at + 4 * static_cast<std::size_t>(k))));
        text += number;
    }
    return text;
}

// "facet N / corner P / corner P / corner P" per triangle, after a first
// line "header H count C" (H the header's bytes up to its first NUL);
// "error: ..." where the sizes disagree.
inline std::string stl_text(const std::string& bytes) {
    if (bytes.size() < 84) return "error: shorter than the header and count";
    const std::uint32_t count = le_u32(bytes, 80);
    if (bytes.size() != 84 + 50ull * count)
        return "error: " + std::to_string(bytes.size()) + " bytes for " + std::to_string(count) +
               " triangles";
    std::string text =
        "header " + std::string(bytes.c_str()) + " count " + std::to_string(count) + "\n";
    for (std::uint32_t t = 0; t < count; ++t) {
        const std::size_t at = 84 + 50ull * t;
        text += "facet " + floats_text(bytes, at, 3) + "\n";
        for (int k = 0; k < 3; ++k)
            text += " corner " + floats_text(bytes, at + 12 + 12 * static_cast<std::size_t>(k), 3) +
                    "\n";
        if (le_u16(bytes, at + 48) != 0) text += " attribute not 0\n";
    }
    return text;
}

// The header as it is, then "v x y z / n nx ny nz / c r g b" per vertex
// and "f a b c" per face.
inline std::string ply_text(const std::string& bytes) {
    const std::string end = "end_header\n";
    const std::size_t header_end = bytes.find(end);
    if (header_end == std::string::npos) return "error: no end_header";
    const std::string header = bytes.substr(0, header_end + end.size());
    unsigned long vertices = 0, faces = 0;
    const std::size_t v_at = header.find("element vertex ");
    const std::size_t f_at = header.find("element face ");
    if (v_at == std::string::npos || f_at == std::string::npos) return "error: no counts";
    vertices = std::stoul(header.substr(v_at + 15));
    faces = std::stoul(header.substr(f_at + 13));
    std::size_t at = header.size();
    if (bytes.size() != at + 27 * vertices + 13 * faces)
        return "error: " + std::to_string(bytes.size() - at) + " bytes of data for " +
               std::to_string(vertices) + " vertices and " + std::to_string(faces) + " faces";
    std::string text = header;
    for (unsigned long k = 0; k < vertices; ++k, at += 27) {
        text += "v " + floats_text(bytes, at, 3) + " n " + floats_text(bytes, at + 12, 3) + " c " +
                std::to_string(static_cast<unsigned char>(bytes[at + 24])) + " " +
                std::to_string(static_cast<unsigned char>(bytes[at + 25])) + " " +
                std::to_string(static_cast<unsigned char>(bytes[at + 26])) + "\n";
    }
    for (unsigned long k = 0; k < faces; ++k, at += 13) {
        text += "f";
        if (bytes[at] != 3) text += " (not 3 corners)";
        for (int i = 0; i < 3; ++i)
            text += " " + std::to_string(le_u32(bytes, at + 1 + 4 * static_cast<std::size_t>(i)));
        text += "\n";
    }
    return text;
}

inline std::uint32_t crc32_of(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) crc = (crc & 1u) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// A ZIP archive of stored entries, read from its central directory.
struct ZipEntries {
    std::map<std::string, std::string> entries;
    std::string order;  // the names in the directory's order, one a line
    std::string error;
};

inline ZipEntries read_zip(const std::string& bytes) {
    ZipEntries zip;
    if (bytes.size() < 22 || le_u32(bytes, bytes.size() - 22) != 0x06054b50u) {
        zip.error = "no end record at the end";
        return zip;
    }
    const std::size_t end = bytes.size() - 22;
    const std::uint32_t count = le_u16(bytes, end + 10);
    const std::uint32_t directory_size = le_u32(bytes, end + 12);
    std::size_t at = le_u32(bytes, end + 16);
    if (at + directory_size != end) {
        zip.error = "the directory does not end where the end record begins";
        return zip;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        if (le_u32(bytes, at) != 0x02014b50u) {
            zip.error = "no directory record " + std::to_string(k);
            return zip;
        }
        const std::uint32_t method = le_u16(bytes, at + 10);
        const std::uint32_t crc = le_u32(bytes, at + 16);
        const std::uint32_t size = le_u32(bytes, at + 20);
        const std::uint32_t name_length = le_u16(bytes, at + 28);
        const std::uint32_t extra = le_u16(bytes, at + 30) + le_u16(bytes, at + 32);
        const std::size_t local = le_u32(bytes, at + 42);
        const std::string name = bytes.substr(at + 46, name_length);
        at += 46 + name_length + extra;
        if (method != 0 || le_u32(bytes, local) != 0x04034b50u ||
            le_u32(bytes, local + 14) != crc || le_u32(bytes, local + 22) != size ||
            bytes.substr(local + 30, le_u16(bytes, local + 26)) != name) {
            zip.error = name + ": the local header disagrees with the directory";
            return zip;
        }
        const std::string data =
            bytes.substr(local + 30 + le_u16(bytes, local + 26) + le_u16(bytes, local + 28), size);
        if (crc32_of(data) != crc) {
            zip.error = name + ": the CRC does not match its bytes";
            return zip;
        }
        zip.entries[name] = data;
        zip.order += name + "\n";
    }
    return zip;
}

// The rows of a mesh format's table of statements: what each scene-level
// statement leaves (the scene's empty file; a surface's), the polygon, the
// patch and the box as given, and each curved shape as the text of the
// same calls' Mesh (a shape is the triangles of its Mesh) written by the
// mesh call, read by decode where the format is bytes.
inline std::vector<FormatCase> mesh_format_cases(
    SceneFormat format, const std::function<std::string(const std::string&)>& decode,
    const std::string& empty, const std::string& surface, const FormatCase& polygon,
    const FormatCase& patch, const FormatCase& box) {
    const auto as_mesh = [&](const Statement& statement, const scenelib::Mesh& mesh) {
        const auto write = [mesh](Writer& w) { w.mesh(mesh); };
        const auto read = [&](const std::string& bytes) { return decode ? decode(bytes) : bytes; };
        return FormatCase(statement, read(writer_text(format, write)),
                          read(writer_text(format, write, statement.surface_name)));
    };
    using namespace statements;
    return {
        {viewpoint, empty},
        {light_full, empty},
        {light_half, empty},
        {background, empty},
        {surface_full, surface},
        {surface_bare, surface},
        polygon,
        patch,
        as_mesh(cone, scenelib::cone_mesh({1, -1, 0, 0.5}, {1, 2, 4, 1}, 2, 2)),
        box,
        as_mesh(sphere, scenelib::sphere_mesh({1, -2, 0.5, 3}, 2, 2)),
        as_mesh(torus, scenelib::torus_mesh({1, 2, 3, 1}, {0, 0, 5, 0}, 2, 0.5, 2, 2)),
    };
}

}  // namespace scenetest
