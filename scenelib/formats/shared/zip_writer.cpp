/*
 * Builds the bytes that surround a ZIP archive's stored data, which the caller writes itself.
 * begin_entry returns a local header and remembers the entry with its offset; end_archive turns
 * what was remembered into the central directory and end record. A header states CRC and size, so
 * the data must pass through Crc32 before its entry begins.
 */
#include "scenelib/formats/shared/zip_writer.h"

#include <array>

namespace scenelib {

namespace {

// Each index is shifted out bit by bit, so that add() takes a whole byte per lookup. Index 128
// reaches 1 after seven shifts, and the eighth gives 0xEDB88320.
std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Lowest byte first: 0x04034b50 in 4 bytes becomes 50 4B 03 04. Higher bytes are dropped, so the
// value must fit.
void put(std::string& to, std::uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) to += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// Version 2.0 (what stored entries need), no flags, stored, and the DOS
// time and date 1980-01-01 00:00, the earliest there is: the same scene
// gives the same bytes.
void put_entry_fields(std::string& to, std::uint32_t crc, std::uint64_t size,
                      const std::string& name) {
    put(to, 20, 2);
    put(to, 0, 2);
    put(to, 0, 2);
    put(to, 0, 2);
    // Day in the low five bits, month from bit 5, years since 1980 from bit 9.
    put(to, (1u << 5) | 1u, 2);
    put(to, crc, 4);
    put(to, size, 4);
    put(to, size, 4);
    put(to, name.size(), 2);
    put(to, 0, 2);
}

}  // namespace

void Crc32::add(const char* data, std::size_t length) {
    static const std::array<std::uint32_t, 256> table = crc_table();
    std::uint32_t c = state_;
    for (std::size_t k = 0; k < length; ++k)
        c = table[(c ^ static_cast<unsigned char>(data[k])) & 0xFFu] ^ (c >> 8);
    state_ = c;
}

std::string ZipWriter::begin_entry(const std::string& name, std::uint32_t crc, std::uint64_t size) {
    std::string header;
    put(header, 0x04034b50u, 4);
    put_entry_fields(header, crc, size, name);
    header += name;
    entries_.push_back(Entry{name, crc, size, offset_});
    // Counts the data ahead of its writing: exactly size bytes must follow this header.
    offset_ += header.size() + size;
    return header;
}

std::string ZipWriter::end_archive() const {
    std::string directory;
    for (const Entry& e : entries_) {
        put(directory, 0x02014b50u, 4);
        // Made by version 2.0 on MS-DOS (0): attributes as DOS has them.
        put(directory, 20, 2);
        put_entry_fields(directory, e.crc, e.size, e.name);
        put(directory, 0, 2);  // comment length
        put(directory, 0, 2);  // disk number
        put(directory, 0, 2);  // internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, e.offset, 4);
        directory += e.name;
    }
    // Taken before the end record is appended, as it covers the directory records alone.
    const std::uint64_t size = directory.size();
    put(directory, 0x06054b50u, 4);
    put(directory, 0, 2);
    put(directory, 0, 2);
    put(directory, entries_.size(), 2);
    put(directory, entries_.size(), 2);
    put(directory, size, 4);
    put(directory, offset_, 4);
    put(directory, 0, 2);
    return directory;
}

}  // namespace scenelib
