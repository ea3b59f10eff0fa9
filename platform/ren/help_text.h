// What ren prints for -h and --help; its tests compare against it.
#pragma once

namespace standin {

inline constexpr const char* ren_help =
    "usage: ren FROM TO\n"
    "Renames the file FROM to TO, replacing any file named TO, as the animation\n"
    "driver does with each frame's image (ren out.tga outNNN.tga).\n"
    "A failure prints one line on standard error, ends with status 1 and leaves\n"
    "both names as they were.\n";

}  // namespace standin
