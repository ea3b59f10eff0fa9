// Flat polygons: the duplicate pass every polygon goes through, and the fan
// of triangles for the formats without a polygon of their own.
#include "scenelib/formats/format.h"
#include "scenelib/internal/writer.h"

namespace scenelib {

namespace {

// Closer than this to its successor, a corner is a repeat.
bool repeats(const Vec4& corner, const Vec4& successor) {
    Vec4 d = vec_difference(corner, successor);
    return vec_normalize(&d) < 1e-8;
}

}  // namespace

// One pass over the corners drops each one that lies closer than 1e-8 to
// its successor in the working list (the last one is compared with the
// first one kept).  After a removal the corner that moves into its place
// is passed over without a comparison, so P, P, P, Q keeps one repeat.
// Since removals only ever happen at the current place, the successor is
// simply the next corner of the caller's array, which keeps the pass
// linear; the constructor runs it once for the count and the first corner,
// each iteration runs it again, so nothing is stored.
Corners::Corners(const Vec4* vertices, int count) : vertices_(vertices), count_(count) {
    iterator it(this, 0);
    while (it.find_next()) {
        if (size_ == 0) first_ = it.index_;
        it.kept_ = ++size_;
    }
}

Corners::iterator Corners::begin() const {
    iterator it(this, 0);
    if (size_ > 0) it.find_next();
    return it;
}

bool Corners::iterator::find_next() {
    const Vec4* v = corners_->vertices_;
    const int count = corners_->count_;
    while (next_ < count) {
        const int j = next_;
        const bool last = j + 1 >= count;
        const Vec4& successor = !last ? v[j + 1] : v[kept_ > 0 ? corners_->first_ : j];
        if (repeats(v[j], successor)) {
            next_ = j + 2;
            if (!last) {
                index_ = j + 1;
                return true;
            }
        } else {
            next_ = j + 1;
            index_ = j;
            return true;
        }
    }
    return false;
}

void SceneDispatcher::polygon(int vertex_count, const Vec4* vertices) {
    SceneStatements* const scene = ensure_scene();
    if (scene == nullptr) return;
    const Corners corners(vertices, vertex_count);
    if (corners.size() < 3) return;
    if (format_->has(native::polygon)) {
        scene->polygon(out_, corners);
        return;
    }
    auto it = corners.begin();
    const Vec4& first = *it;
    ++it;
    const Vec4* previous = &*it;
    for (++it; it != corners.end(); ++it) {
        scene->triangle(out_, first, *previous, *it);
        previous = &*it;
    }
}

}  // namespace scenelib
