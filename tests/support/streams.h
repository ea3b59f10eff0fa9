// Reading back what a test's temporary stream received.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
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

// What body writes on standard output, caught in a temporary file; standard
// output is its own again afterwards.
inline std::string stdout_text(const std::function<void()>& body) {
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text = read_all(file);
    std::fclose(file);
    return text;
}

}  // namespace scenetest
