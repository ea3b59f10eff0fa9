// A ZIP archive of stored (uncompressed) entries, as 3MF's package is
// made: each entry a local header and its bytes, then the central
// directory and its end record, little-endian, with CRC-32 (IEEE,
// reflected 0xEDB88320).  Sizes and offsets are 32-bit: the caller keeps
// the archive below 4 GiB (no ZIP64).  Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scenelib {

// The CRC-32 of bytes given in pieces.
class Crc32 {
public:
    void add(const char* data, std::size_t length);
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

class ZipWriter {
public:
    // The bytes of the local header of the next entry, which begins
    // offset() bytes into the archive; its data, size bytes of CRC crc,
    // follows it.
    std::string begin_entry(const std::string& name, std::uint32_t crc, std::uint64_t size);
    // The bytes of the central directory and its end record.
    std::string end_archive() const;
    // The archive's bytes so far, headers and data.
    std::uint64_t offset() const { return offset_; }
    // The bytes of a local header and a directory record of an entry
    // named name, beside its data.
    static std::uint64_t overhead(const std::string& name) { return 30 + 46 + 2 * name.size(); }
    static constexpr std::uint64_t end_bytes = 22;

private:
    struct Entry {
        std::string name;
        std::uint32_t crc;
        std::uint64_t size, offset;
    };
    std::vector<Entry> entries_;
    std::uint64_t offset_ = 0;
};

}  // namespace scenelib
