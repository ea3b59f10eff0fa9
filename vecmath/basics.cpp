// The basic matrices.  The sums are written with their parentheses so
// that the evaluation order, and with it every printed digit, is fixed.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "vecmath/vecmath.h"

namespace vecmath {

void mat_zero(Mat4* m) {
    for (auto& row : m->m)
        for (double& element : row) element = 0.0;
}

void mat_identity(Mat4* m) {
    mat_zero(m);
    m->m[0][0] = m->m[1][1] = m->m[2][2] = m->m[3][3] = 1.0;
}

// The shift goes in row 3 because a row vector multiplies that row by its w; t->w is not read.
void mat_translation(Mat4* m, const Vec4* t) {
    mat_identity(m);
    m->m[3][0] = t->x;
    m->m[3][1] = t->y;
    m->m[3][2] = t->z;
}

void mat_scale(Mat4* m, const Vec4* s) {
    mat_zero(m);
    m->m[0][0] = s->x;
    m->m[1][1] = s->y;
    m->m[2][2] = s->z;
    m->m[3][3] = 1.0;
}

// Row i of a is read again for every j, so writing c over a would spoil the row after its first
// element.
void mat_multiply(Mat4* c, const Mat4* a, const Mat4* b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c->m[i][j] =
                ((a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j]) + a->m[i][2] * b->m[2][j]) +
                a->m[i][3] * b->m[3][j];
}

namespace {

// "%10.6g" in the C locale, whatever locale the program has selected.
void print_element(double value) {
    // Six significant digits with sign, point and exponent, as in -1.23457e-308, take 13
    // characters, so the conversion cannot run out of room.
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6).ptr;
    // to_chars writes no terminator, hence the explicit length. A one-character 1 gets 9 blanks of
    // padding after the separating blank; ten characters or more get none.
    const int length = static_cast<int>(end - digits);
    std::printf(" %*s%.*s", length < 10 ? 10 - length : 0, "", length, digits);
}

}  // namespace

void mat_print(const char* title, const Mat4* m) {
    // Counted in bytes, so the brackets line up when each byte of the title prints as one column.
    const std::size_t indent = std::strlen(title);
    std::printf("%s", title);
    for (int r = 0; r < 4; ++r) {
        if (r > 0)
            for (std::size_t i = 0; i < indent; ++i) std::fputs(" ", stdout);
        std::fputs("[", stdout);
        for (double element : m->m[r]) print_element(element);
        std::fputs("]\n", stdout);
    }
}

}  // namespace vecmath
