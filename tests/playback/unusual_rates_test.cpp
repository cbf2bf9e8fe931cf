// Files far from the mix's own rate and layout, through the whole engine at 44.1 kHz: 8, 96 and
// 192 kHz, mono and six channels, and streams whose rate changes part way through (two encodings
// joined end to end). Each holds a 1 kHz tone and must sound at 1 kHz for its whole length.
// Fixtures are made at test time with sox and ffmpeg.
#include "fmod.h"
#include "levels.h"
#include "offline_engine.h"
#include "temp_dir.h"
#include "test_files.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

struct UnusualFile {
    const char *name;
    // Shell commands run in the fixture folder, making `played`.
    const char *make;
    const char *played;
    double seconds;       // how long the tone sounds
    int rate;             // the rate the stream reports, 0 where it may be either part's
    double lengthSlackMs; // encoders add their delay and padding at each joint
};

std::ostream &operator<<(std::ostream &out, const UnusualFile &file) {
    return out << file.name;
}

const UnusualFile kFiles[] = {
    {"wav_8k_mono", "sox -n -r 8000 -c 1 -b 16 final.wav synth 1.5 sine 1000 vol 0.5", "final.wav",
     1.5, 8000, 3},
    {"wav_8k_six_channels", "sox -n -r 8000 -c 6 -b 16 final.wav synth 1.5 sine 1000 vol 0.3",
     "final.wav", 1.5, 8000, 3},
    {"mp3_8k_mono",
     "ffmpeg -nostdin -v error -f lavfi -i sine=frequency=1000:duration=1.5:sample_rate=8000 "
     "-ac 1 -c:a libmp3lame -b:a 24k final.mp3",
     "final.mp3", 1.5, 8000, 120},
    {"flac_96k_stereo", "sox -n -r 96000 -c 2 -b 24 final.flac synth 1.5 sine 1000 vol 0.5",
     "final.flac", 1.5, 96000, 3},
    {"wav_96k_mono_float",
     "sox -n -r 96000 -c 1 -e floating-point -b 32 final.wav synth 1.5 sine 1000 vol 0.5",
     "final.wav", 1.5, 96000, 3},
    {"flac_192k_six_channels", "sox -n -r 192000 -c 6 -b 24 final.flac synth 1.5 sine 1000 vol 0.3",
     "final.flac", 1.5, 192000, 3},
    {"wav_192k_mono", "sox -n -r 192000 -c 1 -b 16 final.wav synth 1.5 sine 1000 vol 0.5",
     "final.wav", 1.5, 192000, 3},
    {"mp3_44k_then_22k",
     "ffmpeg -nostdin -v error -f lavfi -i sine=frequency=1000:duration=1:sample_rate=44100 "
     "-c:a libmp3lame -b:a 128k a.mp3 && "
     "ffmpeg -nostdin -v error -f lavfi -i sine=frequency=1000:duration=1:sample_rate=22050 "
     "-c:a libmp3lame -b:a 64k b.mp3 && cat a.mp3 b.mp3 > final.mp3",
     "final.mp3", 2.0, 0, 150},
    {"ogg_44k_then_22k",
     "ffmpeg -nostdin -v error -f lavfi -i sine=frequency=1000:duration=1:sample_rate=44100 "
     "-c:a libvorbis a.ogg && "
     "ffmpeg -nostdin -v error -f lavfi -i sine=frequency=1000:duration=1:sample_rate=22050 "
     "-c:a libvorbis b.ogg && cat a.ogg b.ogg > final.ogg",
     "final.ogg", 2.0, 0, 60},
    {"ogg_22k_then_96k",
     "ffmpeg -nostdin -v error -f lavfi -i sine=frequency=1000:duration=1:sample_rate=22050 "
     "-c:a libvorbis a.ogg && "
     "ffmpeg -nostdin -v error -f lavfi -i sine=frequency=1000:duration=1:sample_rate=96000 "
     "-c:a libvorbis b.ogg && cat a.ogg b.ogg > final.ogg",
     "final.ogg", 2.0, 0, 60},
};

class UnusualRates : public ::testing::TestWithParam<UnusualFile> {
  protected:
    TempDir dir;
    OfflineEngine engine{32, FSOUND_INIT_GLOBALFOCUS};
};

// Frames until the last one louder than `threshold`.
size_t soundingLength(const std::vector<float> &samples, float threshold = 0.02f) {
    for (size_t i = samples.size(); i > 0; --i)
        if (std::fabs(samples[i - 1]) > threshold) return i;
    return 0;
}

TEST_P(UnusualRates, PlaysAtItsPitchForItsLength) {
    const UnusualFile &file = GetParam();
    ASSERT_TRUE(engine.ok);
    ASSERT_TRUE(run("cd " + quoted(dir.path()) + " && (" + file.make + ")"));
    const std::string path = dir.file(file.played);

    FSOUND_STREAM *stream = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL, 0, 0);
    ASSERT_NE(stream, nullptr) << "error " << FSOUND_GetError() << " " << path;
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_GE(channel, 0);
    if (file.rate != 0) {
        EXPECT_EQ(FSOUND_GetFrequency(channel), file.rate);
    }

    const auto left =
        testing_support::channel(render(static_cast<int>(kRate * (file.seconds + 1))), 0);
    EXPECT_NEAR(static_cast<double>(soundingLength(left)) / kRate * 1000.0, file.seconds * 1000.0,
                file.lengthSlackMs);
    // Each quarter second away from the ends and the joint sounds at 1 kHz, and only there.
    for (double at = 0.125; at + 0.375 <= file.seconds; at += 0.25) {
        if (file.rate == 0 && std::fabs(at + 0.125 - 1.0) < 0.2) continue; // the joint
        const auto from = static_cast<size_t>(at * kRate);
        const std::vector<float> piece(left.begin() + static_cast<ptrdiff_t>(from),
                                       left.begin() + static_cast<ptrdiff_t>(from + kRate / 4));
        EXPECT_NEAR(strongestTone(piece, Hz(500), Hz(2000), Hz(1), SampleRate(kRate)), 1000.0, 1.0)
            << "at " << at << " s";
        EXPECT_GT(toneAmplitude(piece, Hz(1000), SampleRate(kRate)), 0.05) << "at " << at << " s";
    }
    FSOUND_Stream_Close(stream);
}

INSTANTIATE_TEST_SUITE_P(Files, UnusualRates, ::testing::ValuesIn(kFiles),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
