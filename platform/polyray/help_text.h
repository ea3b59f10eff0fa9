// What polyray prints for -h and --help; its tests compare against it.
#pragma once

namespace standin {

inline constexpr const char* polyray_help =
    "usage: polyray [-t N | --threads N] SCENE\n"
    "Reads the Polyray scene file SCENE, as the scenelib library writes it, and\n"
    "ray-traces it into the uncompressed 24-bit Targa image out.tga in the working\n"
    "directory, on N threads (1 to 1024; one per hardware thread unless told).\n"
    "A failure prints one line on standard error, ends with status 1 and leaves\n"
    "no out.tga behind.\n";

}  // namespace standin
