// Real files through the whole engine: decoded, resampled to the mix rate, mixed and rendered
// offline. Fixtures are made at test time with sox and ffmpeg.
#include "fmod.h"
#include "levels.h"
#include "offline_engine.h"
#include "source/loaders.h"
#include "temp_dir.h"
#include "test_files.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace testing_support;

namespace {

// Every test shares one TempDir, made before the suite and dropped after it, so fixture files made
// by sineFile and encoded in one test are found and reused by later ones; each test still gets its
// own OfflineEngine member, set up before the test body and checked through engine.ok.
class RealFiles : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { dir = std::make_unique<TempDir>(); }
    static void TearDownTestSuite() { dir.reset(); }

    // A 1 kHz sine of amplitude 0.5, `seconds` long, made once per name.
    static std::string sineFile(const std::string &name, const std::string &soxFormat, int rate,
                                int channels, double seconds = 1.0) {
        const std::string path = dir->file(name);
        // The name is the cache key: a second call with the same name but other format, rate or
        // length returns the first file unchanged, so each distinct fixture needs its own name.
        if (!std::filesystem::exists(path)) {
            run("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " " +
                soxFormat + " " + path + " synth " + std::to_string(seconds) +
                " sine 1000 vol 0.5");
        }
        return path;
    }
    static std::string encoded(const std::string &name, const std::string &codecArgs) {
        // Every encoded fixture comes from this one 44.1 kHz stereo 16-bit sine, which is why each
        // codec row expects 44100 Hz and amplitude 0.5 on both channels.
        const std::string source = sineFile("source-44100.wav", "-b 16", 44100, 2);
        const std::string path = dir->file(name);
        if (!std::filesystem::exists(path)) {
            run("ffmpeg -nostdin -y -i " + source + " " + codecArgs + " " + path);
        }
        return path;
    }

    // Static inline, so the directory lives for the whole suite rather than per test and needs no
    // definition outside the class.
    static inline std::unique_ptr<TempDir> dir;
    OfflineEngine engine{32, FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX};
};

// Last frame (of the left side) louder than the threshold, plus one.
size_t soundingLength(const std::vector<float> &left, float threshold = 0.02f) {
    // Walks back from the end and returns the index after the last loud frame: with the last frame
    // above 0.02 at index 79 of 100 it returns 80, and it returns 0 for an empty or all-quiet
    // buffer.
    for (size_t i = left.size(); i > 0; --i) {
        if (std::fabs(left[i - 1]) > threshold) return i;
    }
    return 0;
}

TEST_F(RealFiles, ToneFilesPlayAtTheirRateForTheirLength) {
    ASSERT_TRUE(engine.ok);
    struct Row {
        const char *name, *soxFormat;
        int rate, channels;
        double amplitudeTolerance;
    };
    // The 8-bit row gets a wider amplitude tolerance because 8-bit samples carry far coarser
    // quantisation than the others.
    const Row rows[] = {
        {"m8.wav", "-b 8 -e unsigned-integer", 22050, 1, 0.02},
        {"m16.wav", "-b 16", 22050, 1, 0.005},
        {"s16.wav", "-b 16", 22050, 2, 0.005},
        {"s24.wav", "-b 24", 22050, 2, 0.005},
        {"s32.wav", "-b 32 -e signed-integer", 22050, 2, 0.005},
        {"f32.wav", "-b 32 -e floating-point", 22050, 2, 0.005},
        {"m16-48k.wav", "-b 16", 48000, 1, 0.005},
        {"m16-11k.wav", "-b 16", 11025, 1, 0.005},
    };
    for (const Row &row : rows) {
        const std::string path = sineFile(row.name, row.soxFormat, row.rate, row.channels);
        FSOUND_STREAM *stream = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL, 0, 0);
        ASSERT_NE(stream, nullptr) << row.name << " error " << FSOUND_GetError();
        const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
        ASSERT_GE(channel, 0) << row.name;
        // The channel reports the file's own rate, not the mix rate; conversion to the mix rate
        // happens inside the mixer.
        EXPECT_EQ(FSOUND_GetFrequency(channel), row.rate) << row.name;
        // Renders a second and a half, so the one-second tone ends well inside the buffer; the
        // output runs kLookAhead frames late, so its last loud frame is expected near kRate +
        // kLookAhead, give or take 60 frames.
        const auto left = testing_support::channel(render(kRate * 3 / 2), 0);
        EXPECT_NEAR(static_cast<double>(soundingLength(left)), kRate + kLookAhead, 60) << row.name;
        // Frames 4000 to 40000 keep the measurement away from the start of the sound.
        const std::vector<float> middle(left.begin() + 4000, left.begin() + 40000);
        EXPECT_NEAR(toneAmplitude(middle, Hz(1000), SampleRate(kRate)), 0.5, row.amplitudeTolerance)
            << row.name;
        // Almost nothing may show up at 1500 Hz, a frequency the 1 kHz tone does not contain.
        EXPECT_LT(toneAmplitude(middle, Hz(1500), SampleRate(kRate)), 0.005) << row.name;
        FSOUND_Stream_Close(stream);
    }
}

TEST_F(RealFiles, CompressedStreamsPlayTheirTone) {
    ASSERT_TRUE(engine.ok);
    struct Row {
        const char *name, *codecArgs;
    };
    const Row rows[] = {{"tone.mp3", "-c:a libmp3lame -b:a 192k"},
                        {"tone.ogg", "-c:a libvorbis -q:a 6"}};
    for (const Row &row : rows) {
        const std::string path = encoded(row.name, row.codecArgs);
        FSOUND_STREAM *stream = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL, 0, 0);
        ASSERT_NE(stream, nullptr) << row.name << " error " << FSOUND_GetError();
        const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
        EXPECT_EQ(FSOUND_GetFrequency(channel), 44100) << row.name;
        const auto out = render(kRate * 3 / 2);
        const auto left = testing_support::channel(out, 0);
        // A wide 2500-frame margin on the length, since the compressed files are not expected to
        // end exactly on the source's last sample.
        EXPECT_NEAR(static_cast<double>(soundingLength(left)), kRate, 2500) << row.name;
        const std::vector<float> middle(left.begin() + 8000, left.begin() + 36000);
        EXPECT_NEAR(toneAmplitude(middle, Hz(1000), SampleRate(kRate)), 0.5, 0.02) << row.name;
        EXPECT_NEAR(toneAmplitude(testing_support::channel(out, 1, 8000, 36000), Hz(1000),
                                  SampleRate(kRate)),
                    0.5, 0.02)
            << row.name;
        FSOUND_Stream_Close(stream);
    }
}

TEST_F(RealFiles, FullVolumeStereoPanRendersExactlyTheDecodedFile) {
    ASSERT_TRUE(engine.ok);
    const std::string path = dir->file("noise.wav");
    // Loud, but never at full scale (vol 0.7 clips some samples to -32768), which the output
    // limiter would take down a little.
    ASSERT_TRUE(run("sox -n -r 44100 -c 2 -b 16 " + path + " synth 0.5 whitenoise vol 0.5"));
    // The reference comes straight from the decoder: a buffer of one second of stereo floats, cut
    // to what render returned (frames times two), which for the half-second file is 22050 frames.
    auto decoded = engine::openStream(path.c_str());
    ASSERT_TRUE(decoded);
    std::vector<float> expected(44100 * 2);
    expected.resize(decoded->render(expected.data(), 44100) * 2);
    ASSERT_EQ(expected.size(), 22050u * 2);

    FSOUND_STREAM *stream = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL, 0, 0);
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    // Stereo pan at volume 255 must leave the decoded samples untouched, since the comparison
    // below is exact float equality; the noise was kept at 0.5 so the limiter never acts.
    ASSERT_TRUE(FSOUND_SetPan(channel, FSOUND_STEREOPAN));
    ASSERT_TRUE(FSOUND_SetVolume(channel, 255));
    const auto out = render(22050 + kLookAhead);
    // The first kLookAhead stereo frames (2 * kLookAhead floats) are silence, then the file
    // follows sample for sample.
    for (size_t i = 0; i < 2 * kLookAhead; ++i)
        ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(out[i + 2 * kLookAhead], expected[i]) << "sample " << i;
}

TEST_F(RealFiles, LoopingFileWrapsWithoutAGap) {
    ASSERT_TRUE(engine.ok);
    const std::string path = sineFile("short.wav", "-b 16", 44100, 1, 0.1);
    auto decoded = engine::openStream(path.c_str());
    ASSERT_TRUE(decoded);
    std::vector<float> once(44100 * 2);
    // The decoder hands back two floats per frame even for this mono file, so length is half the
    // float count: 0.1 s at 44100 Hz gives 4410.
    once.resize(decoded->render(once.data(), 44100) * 2);
    const size_t length = once.size() / 2;
    ASSERT_EQ(length, 4410u);

    FSOUND_STREAM *stream =
        FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    const auto out = render(static_cast<int>(length * 5 / 2) + kLookAhead);
    for (size_t i = 0; i < length * 5 / 2; ++i) {
        // Output frame i, shifted by the look-ahead, must equal decoded frame i mod 4410: frame
        // 4410 matches frame 0, so two and a half passes check both wrap seams sample for sample.
        ASSERT_EQ(out[2 * (i + kLookAhead)], once[2 * (i % length)]) << "frame " << i;
    }
}

TEST_F(RealFiles, FrequencyChangeShiftsARealFilesTone) {
    ASSERT_TRUE(engine.ok);
    const std::string path = sineFile("long.wav", "-b 16", 44100, 1, 3.0);
    const int channel =
        FSOUND_Stream_Play(FSOUND_FREE, FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL, 0, 0));
    // 66150 is 1.5 times 44100, which moves the 1 kHz tone to 1500 Hz.
    ASSERT_TRUE(FSOUND_SetFrequency(channel, 66150));
    // The first 4096 frames are rendered and thrown away so the measured block starts past the
    // look-ahead delay.
    render(4096);
    const auto left = testing_support::channel(render(16384), 0);
    EXPECT_NEAR(strongestTone(left, Hz(1300), Hz(1700), Hz(1), SampleRate(kRate)), 1500, 2);
    EXPECT_NEAR(toneAmplitude(left, Hz(1500), SampleRate(kRate)), 0.5, 0.01);
}

TEST_F(RealFiles, SongsOfEveryKindMakeSound) {
    ASSERT_TRUE(engine.ok);
    for (const char *name : {"mod/high-score.mod", "xm/jeu1.xm", "it/gd-ite.it", "s3m",
                             "mid/test-c-major-scale.mid", "mid/colossus.mid"}) {
        std::string file = name;
        // "s3m" means the first file the directory iterator yields in the corpus s3m folder; the
        // entry is skipped when that folder is empty.
        if (file == "s3m") {
            const auto first = std::filesystem::directory_iterator(corpus("s3m"));
            if (first == std::filesystem::directory_iterator()) continue;
            file = "s3m/" + first->path().filename().string();
        }
        FMUSIC_MODULE *song = FMUSIC_LoadSong(corpus(file).c_str());
        ASSERT_NE(song, nullptr) << file << " error " << FSOUND_GetError();
        ASSERT_TRUE(FMUSIC_PlaySong(song)) << file;
        const auto out = render(kRate * 4);
        EXPECT_GT(rms(out), 0.003) << file;
        EXPECT_TRUE(FMUSIC_FreeSong(song));
        // Freeing the song stops mixing at once, but frames already mixed still come out one
        // look-ahead later, so those are rendered away before exact silence is required.
        render(kLookAhead); // what was mixed before the song went, heard one look-ahead later
        EXPECT_EQ(rms(render(1024)), 0.0) << file << " still sounds after it was freed";
    }
}

TEST_F(RealFiles, StreamFilesAreNotTakenAsSongs) {
    ASSERT_TRUE(engine.ok);
    const std::string path = sineFile("m16.wav", "-b 16", 22050, 1);
    // A WAV file handed to the song loader is refused with a file-format error instead of being
    // played as a song.
    EXPECT_EQ(FMUSIC_LoadSong(path.c_str()), nullptr);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_FORMAT);
}

TEST_F(RealFiles, LoaderErrorsReachTheCaller) {
    ASSERT_TRUE(engine.ok);
    struct Row {
        std::string path;
        int error;
    };
    // Each row pairs a failing file with the error the caller must see: a missing path, a file the
    // loaders do not accept, and an empty file.
    const Row rows[] = {
        {dir->file("missing.wav"), FMOD_ERR_FILE_NOTFOUND},
        {corpus("wav/test-44100Hz-2ch-32bit-float-be.wav"), FMOD_ERR_FILE_FORMAT},
        {corpus("broken/empty_file.wav"), FMOD_ERR_FILE_BAD},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(FSOUND_Stream_Open(row.path.c_str(), FSOUND_NORMAL, 0, 0), nullptr) << row.path;
        EXPECT_EQ(FSOUND_GetError(), row.error) << row.path;
    }
    // The song loader reports a missing file with the same not-found error as the stream loader.
    EXPECT_EQ(FMUSIC_LoadSong(dir->file("missing.mod").c_str()), nullptr);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_NOTFOUND);
}

} // namespace
