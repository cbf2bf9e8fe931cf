// Compressed formats made with FFmpeg from a known tone: the decoded length, rate, pitch and level
// must match what went in, within what each codec's framing allows.
#include "failures.h"
#include "levels.h"
#include "producer_render.h"
#include "source/loaders.h"
#include "temp_dir.h"
#include "test_files.h"
#include "tone.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// sourceRate is the rate the tone is made at before encoding; decodedRate is the rate the producer
// must report.
struct CodecCase {
    const char *name;
    const char *extension;
    const char *ffmpegOptions;
    int channels;
    int sourceRate;
    int decodedRate;
    double lengthToleranceMs; // encoder padding the container does not remove
    // Allowed difference of each side's tone level from kAmplitude, in dB.
    double levelToleranceDb;
};

std::ostream &operator<<(std::ostream &out, const CodecCase &c) {
    return out << c.name;
}

// mp2 allows one frame of padding: 1152 × 1000 / 48000 = 24 ms.
const CodecCase kCodecCases[] = {
    {"mp3_cbr_stereo", "mp3", "-c:a libmp3lame -b:a 192k", 2, 44100, 44100, 5, 0.3},
    {"mp3_vbr_mono_id3", "mp3", "-c:a libmp3lame -q:a 2 -id3v2_version 3 -metadata title=Tone", 1,
     22050, 22050, 5, 0.3},
    // MPEG audio layer II carries no gapless information: the last frame is padded out.
    {"mp2_stereo", "mp2", "-c:a mp2 -b:a 256k", 2, 48000, 48000, 1152 * 1000.0 / 48000, 0.3},
    {"vorbis_stereo", "ogg", "-c:a libvorbis -q:a 5", 2, 44100, 44100, 5, 0.3},
    {"wma_stereo", "wma", "-c:a wmav2 -b:a 128k", 2, 44100, 44100, 50, 0.5},
    {"wma_in_asf", "asf", "-c:a wmav2 -b:a 128k", 2, 44100, 44100, 50, 0.5},
    {"flac_stereo", "flac", "-c:a flac", 2, 44100, 44100, 0, 0.01},
    {"opus_stereo", "opus", "-c:a libopus -b:a 128k", 2, 48000, 48000, 5, 0.3},
};

constexpr double kAmplitude = 0.5;
constexpr double kSeconds = 2.0;

class CompressedStream : public ::testing::TestWithParam<CodecCase> {
  protected:
    // Each test gets its own tone: sox makes kSeconds of it without dither (-D), then ffmpeg
    // encodes it with the case's options; a failed command stops the test.
    void SetUp() override {
        const CodecCase &c = GetParam();
        auto source = dir_.file("source.wav");
        // Two channels carry different tones so that swapped channels would show.
        std::string tones = c.channels == 2 ? "sine 1000 sine 1500" : "sine 1000";
        ASSERT_TRUE(run("sox -D -n -r " + std::to_string(c.sourceRate) + " -c " +
                        std::to_string(c.channels) + " -b 16 " + quoted(source) + " synth " +
                        std::to_string(kSeconds) + " " + tones + " vol " +
                        std::to_string(kAmplitude)));
        path_ = dir_.file(std::string(c.name) + "." + c.extension);
        ASSERT_TRUE(run("ffmpeg -nostdin -i " + quoted(source) + " " + c.ffmpegOptions + " " +
                        quoted(path_)));
    }
    TempDir dir_;
    std::filesystem::path path_;
};

TEST_P(CompressedStream, DecodesTheToneAtItsRateLevelAndLength) {
    const CodecCase &c = GetParam();
    Opened opened = attempt([&] { return engine::openStream(path_.c_str()); });
    ASSERT_NE(opened.producer, nullptr) << "fault " << faultText(opened.fault);
    const int rate = opened.producer->sampleRate();
    EXPECT_EQ(rate, c.decodedRate);

    std::vector<float> out = renderAll(*opened.producer);
    const double lengthMs = 1000.0 * frameCount(out) / rate;
    // One output frame's duration is added to the codec's allowance, e.g. 5 + 1000/44100 ≈ 5.02 ms
    // for mp3.
    EXPECT_NEAR(lengthMs, 1000.0 * kSeconds, c.lengthToleranceMs + 1000.0 / rate);

    // Measure well inside the tone, away from codec start-up and end effects.
    ASSERT_GT(frameCount(out), static_cast<size_t>(rate));
    // The output is interleaved stereo even for mono files, so frame indices double: at 48000 this
    // takes indices 48000 to 144000, the frames from 0.5 s to 1.5 s.
    std::vector<float> middle(out.begin() + rate / 2 * 2, out.begin() + (rate / 2 + rate) * 2);
    std::vector<float> left = channel(middle, 0), right = channel(middle, 1);
    // A mono file reaches both sides, so the right side then carries 1000 Hz too.
    const double rightTone = c.channels == 2 ? 1500.0 : 1000.0;
    EXPECT_NEAR(decibels(toneAmplitude(left, Hz(1000.0), SampleRate(rate))), decibels(kAmplitude),
                c.levelToleranceDb);
    EXPECT_NEAR(decibels(toneAmplitude(right, Hz(rightTone), SampleRate(rate))),
                decibels(kAmplitude), c.levelToleranceDb);
    // Little energy anywhere but the tone: the pitch is right and nothing is garbled.
    EXPECT_LT(decibels(toneAmplitude(left, Hz(1250.0), SampleRate(rate))),
              decibels(kAmplitude) - 40);
    // In stereo the right tone must stay 30 dB below full level on the left side.
    if (c.channels == 2) {
        EXPECT_LT(decibels(toneAmplitude(left, Hz(1500.0), SampleRate(rate))),
                  decibels(kAmplitude) - 30);
    }
}

TEST_P(CompressedStream, RewindGivesTheSameSamplesAgain) {
    Opened opened = attempt([&] { return engine::openStream(path_.c_str()); });
    ASSERT_NE(opened.producer, nullptr);
    // Only the first part, up to 30000, is rendered before the rewind.
    std::vector<float> first = renderAll(*opened.producer, 4096, 30000);
    ASSERT_TRUE(opened.producer->rewind());
    // After the rewind the whole file is rendered in other chunks and cut to the first render's
    // length before comparing.
    std::vector<float> again = renderAll(*opened.producer, 1000);
    ASSERT_GE(again.size(), first.size());
    again.resize(first.size());
    EXPECT_EQ(again, first);
}

INSTANTIATE_TEST_SUITE_P(Codecs, CompressedStream, ::testing::ValuesIn(kCodecCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The WAV encodings that lose a little on the way: levels within what the coding allows.
TEST(LossyWavEncodings, MuLawAndAdpcmKeepTheTone) {
    struct Case {
        const char *codec;
        int rate;
    };
    // Mu-law at 8000 and Microsoft ADPCM at 44100, each one second of mono tone.
    for (Case c : {Case{"pcm_mulaw", 8000}, Case{"adpcm_ms", 44100}}) {
        SCOPED_TRACE(c.codec);
        TempDir dir;
        auto source = dir.file("source.wav"), path = dir.file("coded.wav");
        ASSERT_TRUE(run("sox -D -n -r " + std::to_string(c.rate) + " -c 1 -b 16 " + quoted(source) +
                        " synth 1 sine 1000 vol 0.5"));
        ASSERT_TRUE(
            run("ffmpeg -nostdin -i " + quoted(source) + " -c:a " + c.codec + " " + quoted(path)));
        Opened opened = attempt([&] { return engine::openStream(path.c_str()); });
        ASSERT_NE(opened.producer, nullptr) << "fault " << faultText(opened.fault);
        EXPECT_EQ(opened.producer->sampleRate(), c.rate);
        std::vector<float> out = renderAll(*opened.producer);
        // The length may miss one second by a fiftieth, 160 frames at 8000.
        EXPECT_NEAR(frameCount(out), static_cast<size_t>(c.rate), c.rate / 50.0);
        EXPECT_NEAR(decibels(toneAmplitude(channel(out, 0), Hz(1000), SampleRate(c.rate))),
                    decibels(0.5), 0.3);
        // A mono file must give identical left and right sides.
        EXPECT_EQ(channel(out, 0), channel(out, 1));
    }
}

} // namespace
