// ren: the stand-in for the DOS rename command, run by the animation
// driver as "ren out.tga outNNN.tga".  Renames its first argument to its
// second, replacing a file of that name as POSIX rename does.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "help.h"
#include "help_text.h"

int main(int argc, char** argv) {
    if (standin::asks_for_help(argc, argv)) return standin::print_help("ren", standin::ren_help);
    if (argc != 3) {
        std::fprintf(stderr, "ren: needs two names, FROM and TO, but was given %d\n", argc - 1);
        return 1;
    }
    if (std::rename(argv[1], argv[2]) != 0) {
        std::fprintf(stderr, "ren: cannot rename %s to %s: %s\n", argv[1], argv[2],
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
