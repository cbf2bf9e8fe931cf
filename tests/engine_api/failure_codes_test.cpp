// What FSOUND_GetError names after a failure inside the engine rather than in the caller's
// arguments: the failure itself (memory, a damaged file, a sound that could not start). "Invalid
// parameter" stays for the caller's mistakes.
#include "fmod.h"
#include "offline_engine.h"
#include "synthetic_sources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <functional>

struct SRC_STATE_tag;

namespace {

// While set, the resampler library cannot make a resampler, as when memory has run out.
std::atomic<bool> resamplersRefused{false};

} // namespace

// The resampler library's constructor as this program sees it (the engine's calls reach it here
// first): refuses while resamplersRefused is set, otherwise hands on to the library.
extern "C" SRC_STATE_tag *src_new(int converter, int channels, int *error) {
    using Constructor = SRC_STATE_tag *(*)(int, int, int *);
    static const auto library = reinterpret_cast<Constructor>(dlsym(RTLD_NEXT, "src_new"));
    if (resamplersRefused.load() || library == nullptr) {
        if (error) *error = 1; // the library's "malloc failed"
        return nullptr;
    }
    return library(converter, channels, error);
}

namespace {

using namespace testing_support;

struct Case {
    const char *name;
    std::function<bool()> fails; // makes the failing call; true when it reported failure
    int code;
};

TEST(FailureCodes, AFailureInsideTheEngineNamesWhatFailed) {
    SyntheticSources sources;
    OfflineEngine engine;
    ASSERT_TRUE(engine.ok);
    const Case cases[] = {
        {"a stream that runs out of memory while opening",
         [] { return FSOUND_Stream_Open("unopenable:memory", FSOUND_NORMAL, 0, 0) == nullptr; },
         FMOD_ERR_MEMORY},
        {"a song that runs out of memory while loading",
         [] { return FMUSIC_LoadSong("unopenable:memory") == nullptr; }, FMOD_ERR_MEMORY},
        {"a stream whose decoder gives up in a way the engine does not know",
         [] { return FSOUND_Stream_Open("unopenable:foreign", FSOUND_NORMAL, 0, 0) == nullptr; },
         FMOD_ERR_FILE_BAD},
        {"a song whose renderer gives up in a way the engine does not know",
         [] { return FMUSIC_LoadSong("unopenable:foreign") == nullptr; }, FMOD_ERR_FILE_BAD},
        {"a stream played when no resampler can be made",
         [] {
             FSOUND_STREAM *stream = FSOUND_Stream_Open("sine:440:44100:4410", FSOUND_NORMAL, 0, 0);
             if (stream == nullptr) return false;
             resamplersRefused = true;
             const bool failed = FSOUND_Stream_Play(FSOUND_FREE, stream) == -1;
             resamplersRefused = false;
             return failed;
         },
         FMOD_ERR_MEMORY},
        {"a song played when no resampler can be made",
         [] {
             FMUSIC_MODULE *song = FMUSIC_LoadSong("sine:440:44100:4410");
             if (song == nullptr) return false;
             resamplersRefused = true;
             const bool failed = !FMUSIC_PlaySong(song);
             resamplersRefused = false;
             return failed;
         },
         FMOD_ERR_MEMORY},
    };
    for (const Case &c : cases) {
        FSOUND_SetBufferSize(1); // a refusal of our own (busy), so the code read below is new
        ASSERT_EQ(FSOUND_GetError(), FMOD_ERR_BUSY);
        EXPECT_TRUE(c.fails()) << c.name;
        EXPECT_EQ(FSOUND_GetError(), c.code) << c.name;
    }
    // With resamplers again, the same material plays.
    FSOUND_STREAM *stream = FSOUND_Stream_Open("sine:440:44100:4410", FSOUND_NORMAL, 0, 0);
    EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
}

} // namespace
