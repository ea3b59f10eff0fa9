// Reading back what a test's temporary stream received.
#pragma once

#include <cstdio>
#include <string>

namespace scenetest {

// Everything written to a stream, read back from the start.
inline std::string read_all(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    return text;
}

}  // namespace scenetest
