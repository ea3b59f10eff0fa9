// A binary glTF file read back for a test: its container checked, its JSON
// parsed (nlohmann), and the data of its meshes taken from the BIN chunk
// through their accessors.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace scenetest {

using Xyz = std::array<float, 3>;

// One mesh primitive's data as the accessors describe it.
struct GlbPrimitive {
    std::vector<Xyz> positions, normals;
    std::vector<std::uint32_t> indices;
    int material = -1;
};

struct GlbFile {
    std::string error;      // why the bytes are no glb, or ""
    std::string json_text;  // the JSON chunk without its padding
    nlohmann::json json;
    std::string bin;  // the BIN chunk, "" without one

    // Primitive 0 of mesh k.
    GlbPrimitive primitive(std::size_t k) const;
};

inline std::uint32_t little_u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

// The container's rules: magic, version 2, the total length, a JSON chunk
// padded with blanks and an optional BIN chunk padded with zeros, each a
// multiple of 4 long, and nothing after them.
inline GlbFile read_glb(const std::string& bytes) {
    GlbFile file;
    const auto fail = [&file](const std::string& why) {
        file.error = why;
        return file;
    };
    if (bytes.size() < 20) return fail("shorter than a header and a chunk header");
    if (bytes.compare(0, 4, "glTF") != 0) return fail("no glTF magic");
    if (little_u32(bytes, 4) != 2) return fail("version is not 2");
    if (little_u32(bytes, 8) != bytes.size()) return fail("the length is not the file's");
    const std::uint32_t json_length = little_u32(bytes, 12);
    if (bytes.compare(16, 4, "JSON") != 0) return fail("the first chunk is not JSON");
    if (json_length % 4 != 0) return fail("the JSON chunk's length is not a multiple of 4");
    if (20 + std::size_t{json_length} > bytes.size()) return fail("the JSON chunk passes the end");
    std::string json = bytes.substr(20, json_length);
    const std::size_t end = json.find_last_not_of(' ');
    if (json.size() - (end + 1) > 3) return fail("more than 3 blanks of padding");
    file.json_text = json.substr(0, end + 1);
    std::size_t at = 20 + json_length;
    if (at < bytes.size()) {
        if (at + 8 > bytes.size()) return fail("a cut chunk header");
        const std::uint32_t bin_length = little_u32(bytes, at);
        if (bytes.compare(at + 4, 4, std::string("BIN\0", 4)) != 0)
            return fail("the second chunk is not BIN");
        if (bin_length % 4 != 0) return fail("the BIN chunk's length is not a multiple of 4");
        if (at + 8 + std::size_t{bin_length} != bytes.size())
            return fail("the BIN chunk does not end the file");
        file.bin = bytes.substr(at + 8, bin_length);
    }
    try {
        file.json = nlohmann::json::parse(file.json_text);
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string("the JSON does not parse: ") + e.what());
    }
    return file;
}

inline GlbPrimitive GlbFile::primitive(std::size_t k) const {
    GlbPrimitive p;
    const nlohmann::json& primitive = json.at("meshes").at(k).at("primitives").at(0);
    const auto elements = [this](int accessor_index, std::size_t components) {
        const nlohmann::json& accessor = json.at("accessors").at(accessor_index);
        const nlohmann::json& view =
            json.at("bufferViews").at(accessor.at("bufferView").get<int>());
        const std::size_t size = components * 4;
        const std::size_t stride = view.value("byteStride", size);
        const std::size_t start =
            view.value("byteOffset", std::size_t{0}) + accessor.value("byteOffset", std::size_t{0});
        const std::size_t count = accessor.at("count").get<std::size_t>();
        std::vector<std::string> out;
        for (std::size_t e = 0; e < count; ++e) out.push_back(bin.substr(start + e * stride, size));
        return out;
    };
    const auto xyz = [&](int accessor_index) {
        std::vector<Xyz> out;
        for (const std::string& e : elements(accessor_index, 3)) {
            Xyz v;
            std::memcpy(v.data(), e.data(), 12);
            out.push_back(v);
        }
        return out;
    };
    p.positions = xyz(primitive.at("attributes").at("POSITION").get<int>());
    if (primitive.at("attributes").contains("NORMAL"))
        p.normals = xyz(primitive.at("attributes").at("NORMAL").get<int>());
    for (const std::string& e : elements(primitive.at("indices").get<int>(), 1)) {
        std::uint32_t index;
        std::memcpy(&index, e.data(), 4);
        p.indices.push_back(index);
    }
    p.material = primitive.value("material", -1);
    return p;
}

// Mesh k as the caller gave it: the positions and normals stored in glTF's
// frame mirrored back (z -> -z), each triangle's last two corners
// exchanged back.
inline GlbPrimitive as_given(const GlbFile& file, std::size_t k) {
    GlbPrimitive p = file.primitive(k);
    for (auto* xyz : {&p.positions, &p.normals})
        for (auto& v : *xyz) v[2] = -v[2] + 0.0f;
    for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3)
        std::swap(p.indices[i + 1], p.indices[i + 2]);
    return p;
}

}  // namespace scenetest
