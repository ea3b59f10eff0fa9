// Two SceneWriters share nothing mutable: the showcase written in every
// format from many threads at once comes out as each writer writes it
// alone.  A program of its own, so that it can also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "examples/showcase.h"
#include "scenelib/formats/shared/triangle_store.h"
#include "support/memory_stream.h"

namespace {

using scenelib::SceneFormat;
using scenelib::SceneWriter;

// The showcase (or its meshes alone) in one format, on a memory stream of
// its own.
std::string showcase_text(SceneFormat format, bool meshes_only) {
    scenetest::MemoryStream memory;
    {
        SceneWriter scene(memory.get(), format);
        if (meshes_only)
            showcase::write_meshes_only(scene);
        else
            showcase::write_showcase(scene);
    }
    return memory.text();
}

struct Job {
    SceneFormat format;
    bool meshes_only;
};

TEST(SceneWriterThreads, ShowcasesWrittenAtOnceMatchEachWrittenAlone) {
    std::vector<Job> jobs;
    for (int round = 0; round < 2; ++round)
        for (int code = 0; code < scenelib::format_count(); ++code)
            jobs.push_back({static_cast<SceneFormat>(code), round == 1});

    std::vector<std::string> alone;
    for (const Job& job : jobs) alone.push_back(showcase_text(job.format, job.meshes_only));

    // Every job three times over, all threads started before any is joined.
    constexpr int copies = 3;
    std::vector<std::string> together(jobs.size() * copies);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < together.size(); ++i) {
        const Job job = jobs[i % jobs.size()];
        threads.emplace_back(
            [&together, i, job] { together[i] = showcase_text(job.format, job.meshes_only); });
    }
    for (std::thread& thread : threads) thread.join();

    for (std::size_t i = 0; i < together.size(); ++i) {
        const Job& job = jobs[i % jobs.size()];
        SCOPED_TRACE(std::string(scenelib::format_name(job.format)) +
                     (job.meshes_only ? " meshes" : ""));
        EXPECT_EQ(together[i], alone[i % jobs.size()]);
    }
}

// glb's store splits a large mesh over threads of its own: several
// writers doing so at once still write one thread's bytes.
std::string glb_of_mesh(const scenelib::Mesh& mesh, unsigned threads) {
    scenelib::set_mesh_threads(threads);
    scenetest::MemoryStream memory;
    {
        SceneWriter scene(memory.get(), SceneFormat::glb);
        scene.mesh(mesh);
    }
    scenelib::set_mesh_threads(0);
    return memory.text();
}

TEST(SceneWriterThreads, GlbMeshesSplitOverThreadsAtOnceMatchOneThread) {
    const scenelib::Mesh mesh = scenelib::superquadric_mesh(scenelib::Vec4{0.5, -0.25, 1.0, 1.0},
                                                            1.5, 1.0, 0.5, 0.4, 2.5, 24, 24);
    const std::string alone = glb_of_mesh(mesh, 1);
    std::vector<std::string> together(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < together.size(); ++i)
        threads.emplace_back([&, i] { together[i] = glb_of_mesh(mesh, 3 + i); });
    for (std::thread& thread : threads) thread.join();
    for (const std::string& bytes : together) EXPECT_TRUE(bytes == alone);
}

}  // namespace
