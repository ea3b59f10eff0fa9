// The writers that stop when memory runs out must still get their message
// out when the heap has nothing left at all.  This program replaces the
// global operator new, so it runs on its own and not under the sanitizers,
// whose allocators stand in for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "support/scene_capture.h"

namespace {

bool heap_exhausted = false;

}  // namespace

void* operator new(std::size_t size) {
    if (heap_exhausted) throw std::bad_alloc();
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

using scenelib::SceneFormat;

TEST(WithoutAHeap, TheSurfaceNameMessageStillGetsOut) {
    const scenetest::ChildResult result = scenetest::run_in_child([] {
        scenelib::set_output_format(SceneFormat::povray1);
        const scenelib::Vec4 white{1, 1, 1, 0};
        heap_exhausted = true;
        scenelib::write_surface(&white, 0.1, 0.9, 0, 0, 0, 0, 1);
    });
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.stream_text, "Failed to allocate texture name 0\n");
    EXPECT_EQ(result.stderr_text, "Failed to allocate texture name 0\n");
}

TEST(WithoutAHeap, TheSphereMeshMessageStillGetsOut) {
    const scenetest::ChildResult result = scenetest::run_in_child([] {
        scenelib::set_output_format(SceneFormat::none);
        const scenelib::Vec4 ball{0, 0, 0, 1};
        heap_exhausted = true;
        scenelib::write_sphere(&ball, 0);
    });
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.stream_text, "");
    EXPECT_EQ(result.stderr_text, "Failed to allocate polygon data\n");
}

}  // namespace
