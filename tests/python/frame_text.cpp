// frame_text: the animation's first frame, as superq writes it into
// superq.pi, on standard output.
#include <cstdio>

#include "driver/frame.h"

int main() {
    double lat_exponent = 0.0, lon_exponent = 0.0;
    frame_exponents(0, 0, 10, &lat_exponent, &lon_exponent);
    write_frame(stdout, lat_exponent, lon_exponent);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
