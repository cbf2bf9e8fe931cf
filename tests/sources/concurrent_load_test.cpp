// The player loads a new file on its control thread while the decode thread still renders the
// previous one: loaders and producers must not share unguarded state.
#include "failures.h"
#include "producer_render.h"
#include "source/loaders.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_support;

namespace {

const char *const kFiles[] = {"mid/test-c-major-scale.mid", "xm/pattern_jump_skale_break.xm",
                              "mp3/vbr_xing_header.mp3", "ogg/test.ogg"};

// As the player offers a file: as a song first, then as a stream.
Opened openAny(const std::string &path) {
    Opened song = attempt([&] { return engine::loadSong(path.c_str(), 44100); });
    if (song.producer) return song;
    return attempt([&] { return engine::openStream(path.c_str()); });
}

TEST(ConcurrentLoading, LoadingWhileAnotherThreadRendersGivesTheSameAudio) {
    // What each file gives when nothing else runs.
    std::vector<std::vector<float>> alone;
    for (const char *file : kFiles) {
        Opened opened = openAny(corpus(file));
        ASSERT_NE(opened.producer, nullptr) << file;
        alone.push_back(renderAll(*opened.producer, 4096, 44100));
    }

    std::vector<std::vector<float>> together[2];
    auto worker = [&](int which) {
        for (int round = 0; round < 2; ++round)
            for (const char *file : kFiles) {
                Opened opened = openAny(corpus(file));
                if (!opened.producer) {
                    together[which].emplace_back();
                    continue;
                }
                together[which].push_back(renderAll(*opened.producer, 1024, 44100));
            }
    };
    std::thread first(worker, 0), second(worker, 1);
    first.join();
    second.join();

    for (int which = 0; which < 2; ++which) {
        ASSERT_EQ(together[which].size(), 2 * std::size(kFiles));
        for (size_t i = 0; i < together[which].size(); ++i)
            EXPECT_EQ(together[which][i], alone[i % std::size(kFiles)])
                << kFiles[i % std::size(kFiles)] << " on thread " << which;
    }
}

} // namespace
