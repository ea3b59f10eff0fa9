// What dta prints for -h and --help; its tests compare against it.
#pragma once

namespace standin {

inline constexpr const char* dta_help =
    "usage: dta FRAME.tga...\n"
    "Puts the uncompressed 24-bit Targa frames, taken in name order, into the\n"
    "looping animated GIF out.gif beside the first of them, ten frames a second.\n"
    "A failure prints one line on standard error, ends with status 1 and leaves\n"
    "no out.gif behind.\n";

}  // namespace standin
