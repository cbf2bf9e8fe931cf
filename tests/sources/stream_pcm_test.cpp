// WAV files in their plain encodings, made with sox: rate, length, level, channel order, and
// samples that come out exactly as the file holds them.
#include "failures.h"
#include "levels.h"
#include "producer_render.h"
#include "source/loaders.h"
#include "temp_dir.h"
#include "test_files.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace testing_support;

namespace {

// soxFormat gives bit depth and encoding; channels and rate go to sox as they are.
struct PcmCase {
    const char *name;
    const char *soxFormat; // sox options for the output file
    int channels;
    int rate;
};

std::ostream &operator<<(std::ostream &out, const PcmCase &c) {
    return out << c.name;
}

// The order matters: entries 1 to 3 are the 16-bit cases that SixteenBitWav takes.
const PcmCase kPcmCases[] = {
    {"u8_mono_22050", "-b 8 -e unsigned-integer", 1, 22050},
    {"s16_mono_44100", "-b 16 -e signed-integer", 1, 44100},
    {"s16_stereo_48000", "-b 16 -e signed-integer", 2, 48000},
    {"s16_stereo_22050", "-b 16 -e signed-integer", 2, 22050},
    {"s24_stereo_44100", "-b 24 -e signed-integer", 2, 44100},
    {"s32_mono_48000", "-b 32 -e signed-integer", 1, 48000},
    {"f32_stereo_22050", "-b 32 -e floating-point", 2, 22050},
    {"f64_mono_44100", "-b 64 -e floating-point", 1, 44100},
};

constexpr double kAmplitude = 0.5;

class PcmWav : public ::testing::TestWithParam<PcmCase> {
  protected:
    void SetUp() override {
        const PcmCase &c = GetParam();
        path_ = dir_.file(std::string(c.name) + ".wav");
        // Left 1 kHz, right 1.5 kHz (mono: 1 kHz), half scale, no dither.
        std::string tones = c.channels == 2 ? "sine 1000 sine 1500" : "sine 1000";
        // One second of tone, so a correct decode gives exactly rate frames.
        ASSERT_TRUE(run("sox -D -n -r " + std::to_string(c.rate) + " -c " +
                        std::to_string(c.channels) + " " + c.soxFormat + " " + quoted(path_) +
                        " synth 1 " + tones + " vol " + std::to_string(kAmplitude)));
    }
    TempDir dir_;
    std::filesystem::path path_;
};

TEST_P(PcmWav, DecodesAtItsRateLengthAndLevelWithChannelsInOrder) {
    const PcmCase &c = GetParam();
    Opened opened = attempt([&] { return engine::openStream(path_.c_str()); });
    ASSERT_NE(opened.producer, nullptr) << "fault " << faultText(opened.fault);
    EXPECT_EQ(opened.producer->sampleRate(), c.rate);

    std::vector<float> out = renderAll(*opened.producer);
    // Exactly one second: 22050 frames for u8_mono_22050.
    EXPECT_EQ(frameCount(out), static_cast<size_t>(c.rate));

    std::vector<float> left = channel(out, 0), right = channel(out, 1);
    const double rightTone = c.channels == 2 ? 1500.0 : 1000.0;
    // A sine of amplitude 0.5 has an RMS of 0.5/√2 ≈ 0.354, about -9.03 dB.
    const double expectedRmsDb = decibels(kAmplitude / std::sqrt(2.0));
    // Mono reaches both sides at full level: no pan law.
    EXPECT_NEAR(decibels(rms(left)), expectedRmsDb, 0.1);
    EXPECT_NEAR(decibels(rms(right)), expectedRmsDb, 0.1);
    // The tone's amplitude may miss 0.5 by 0.02, on a linear scale.
    EXPECT_NEAR(toneAmplitude(left, Hz(1000.0), SampleRate(c.rate)), kAmplitude, 0.02);
    EXPECT_NEAR(toneAmplitude(right, Hz(rightTone), SampleRate(c.rate)), kAmplitude, 0.02);
    // Each side must keep its own tone: the other side's tone stays below 0.01.
    if (c.channels == 2) {
        EXPECT_LT(toneAmplitude(left, Hz(1500.0), SampleRate(c.rate)), 0.01)
            << "right tone leaked into left";
        EXPECT_LT(toneAmplitude(right, Hz(1000.0), SampleRate(c.rate)), 0.01)
            << "left tone leaked into right";
    }
}

// 16-bit samples map to floats by a plain division by 32768, so they can be compared exactly.
class SixteenBitWav : public PcmWav {};

TEST_P(SixteenBitWav, SamplesComeOutExactly) {
    const PcmCase &c = GetParam();
    auto raw = dir_.file("raw.s16");
    // sox writes the same samples as raw 16-bit data, interleaved as in the file, as the reference
    // for the decoded floats.
    ASSERT_TRUE(run("sox " + quoted(path_) + " -t s16 " + quoted(raw)));
    std::vector<std::uint8_t> bytes = readBytes(raw);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

    Opened opened = attempt([&] { return engine::openStream(path_.c_str()); });
    ASSERT_NE(opened.producer, nullptr);
    std::vector<float> out = renderAll(*opened.producer);
    // The decoded frames times the file's channels must account for every raw sample.
    ASSERT_EQ(frameCount(out) * c.channels, samples.size());
    size_t mismatches = 0;
    for (size_t frame = 0; frame < frameCount(out); ++frame)
        for (int side = 0; side < 2; ++side) {
            // Output always has two sides; a mono file feeds both from its one sample, so frame 10
            // reads samples[10] twice, while stereo reads samples[20] and samples[21].
            int source = c.channels == 1 ? 0 : side;
            // For example -32768 gives -1.0 and 16384 gives 0.5, both exact in float.
            float expected = samples[frame * c.channels + source] / 32768.0f;
            if (out[2 * frame + side] != expected) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0u);
}

TEST_P(PcmWav, ChunkSizeAndRewindDoNotChangeTheSamples) {
    Opened opened = attempt([&] { return engine::openStream(path_.c_str()); });
    ASSERT_NE(opened.producer, nullptr);
    std::vector<float> inBigChunks = renderAll(*opened.producer, 4096);
    // After the stream has ended, asking for 4 more frames into room for 8 floats must give 0.
    EXPECT_EQ(opened.producer->render(std::vector<float>(8).data(), 4), 0u) << "not ended";

    // Rewinding must restart the stream, and chunks of 333 must give the same samples as chunks of
    // 4096.
    ASSERT_TRUE(opened.producer->rewind());
    std::vector<float> inOddChunks = renderAll(*opened.producer, 333);
    EXPECT_EQ(inOddChunks, inBigChunks);
}

const auto caseName = [](const auto &info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Encodings, PcmWav, ::testing::ValuesIn(kPcmCases), caseName);
// kPcmCases + 1 to kPcmCases + 4 picks s16_mono_44100, s16_stereo_48000 and s16_stereo_22050.
INSTANTIATE_TEST_SUITE_P(Encodings, SixteenBitWav,
                         ::testing::ValuesIn(kPcmCases + 1, kPcmCases + 4), caseName);

// More than two channels fold down to stereo by their positions.
TEST(MultichannelWav, SurroundFoldsDownByChannelPosition) {
    TempDir dir;
    auto path = dir.file("surround.wav");
    // 5.1 with a tone in front-left only, and another in front-right only.
    ASSERT_TRUE(run("ffmpeg -nostdin -f lavfi -i sine=frequency=1000:duration=1:sample_rate=48000 "
                    "-f lavfi -i sine=frequency=1500:duration=1:sample_rate=48000 -filter_complex "
                    "\"[0][1]amerge=inputs=2,pan=5.1|FL=c0|FR=c1\" -c:a pcm_s16le " +
                    quoted(path)));
    // Only front left and front right carry sound; each must reach its side at the source level,
    // and neither may leak into the other.
    Opened opened = attempt([&] { return engine::openStream(path.c_str()); });
    ASSERT_NE(opened.producer, nullptr) << "fault " << faultText(opened.fault);
    std::vector<float> out = renderAll(*opened.producer);
    // One second at 48000.
    ASSERT_EQ(frameCount(out), 48000u);
    std::vector<float> left = channel(out, 0), right = channel(out, 1);
    const double source = 0.125; // FFmpeg's sine source level
    EXPECT_NEAR(decibels(toneAmplitude(left, Hz(1000), SampleRate(48000))), decibels(source), 0.5);
    EXPECT_NEAR(decibels(toneAmplitude(right, Hz(1500), SampleRate(48000))), decibels(source), 0.5);
    EXPECT_LT(toneAmplitude(left, Hz(1500), SampleRate(48000)), 1e-3);
    EXPECT_LT(toneAmplitude(right, Hz(1000), SampleRate(48000)), 1e-3);
}

// A float file's NaN and infinities come out as silence (they would poison every recursive
// filter after them); its finite samples, the largest included, come out exactly.
TEST(FloatWav, NonFiniteSamplesBecomeSilence) {
    // The header below describes 2 channels at 44100 in 32-bit IEEE float: 8 bytes per frame, so
    // the 12 values make 6 frames.
    const float inf = std::numeric_limits<float>::infinity();
    const float biggest = std::numeric_limits<float>::max();
    const std::vector<float> written = {0.25f, std::nanf(""),  -inf,    0.5f,
                                        inf,   -0.75f,         biggest, -biggest,
                                        -0.0f, std::nanf("1"), 1.0f,    0.125f};
    std::vector<std::uint8_t> bytes;
    // Writes value little-endian in size bytes.
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * i)));
    };
    // 12 floats of 4 bytes: 48 data bytes.
    const auto dataBytes = std::uint32_t(written.size() * sizeof(float));
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF length is 36 + 48 = 84: the WAVE tag, the fmt chunk's 8 + 16 bytes and the data
    // chunk's 8-byte header, plus the data.
    put(36 + dataBytes, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(3, 2); // IEEE float
    put(2, 2);
    put(44100, 4);
    // Byte rate is 44100 frames of 8 bytes; then block align 8 and 32 bits per sample.
    put(44100 * 8, 4);
    put(8, 2);
    put(32, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    // The floats are copied byte for byte as held in memory.
    const auto *raw = reinterpret_cast<const std::uint8_t *>(written.data());
    bytes.insert(bytes.end(), raw, raw + dataBytes);
    TempDir dir;
    const auto path = dir.file("nonfinite.wav");
    writeBytes(path, bytes);

    Opened opened = attempt([&] { return engine::openStream(path.c_str()); });
    ASSERT_NE(opened.producer, nullptr) << "fault " << faultText(opened.fault);
    const std::vector<float> out = renderAll(*opened.producer);
    // Each written value must come out as one sample, in order.
    ASSERT_EQ(out.size(), written.size());
    for (size_t i = 0; i < out.size(); ++i) {
        // NaN and both infinities become 0; every other value, ±max included, must match exactly,
        // and -0.0f compares equal to 0.0f anyway.
        const float expected = std::isfinite(written[i]) ? written[i] : 0.0f;
        EXPECT_EQ(out[i], expected) << "sample " << i;
    }
}

} // namespace
