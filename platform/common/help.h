// The stand-ins' -h and --help: the help text on standard output, status 0.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace standin {

// True for a command line of one argument, -h or --help.
inline bool asks_for_help(int argc, char** argv) {
    return argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
}

// Status 0 once the text has reached standard output; otherwise one line
// on standard error and status 1.
inline int print_help(const char* program, const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "%s: cannot write the help text: %s\n", program, std::strerror(errno));
    return 1;
}

}  // namespace standin
