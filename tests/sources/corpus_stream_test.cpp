// The stream files of the test corpus: each opens at the rate and length FFmpeg's own tools give
// it, or is refused with a code that says why.
#include "failures.h"
#include "levels.h"
#include "producer_render.h"
#include "source/loaders.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;
using engine::Fault;

namespace {

// One row per stream file. A row with rate 0 expects a refusal with the fault in refused. Other
// rows give the expected rate and decoded seconds, and audible asks for a peak above -20 dB.
struct CorpusStream {
    const char *file;
    int rate;       // 0 when the file is refused
    double seconds; // decoded length
    bool audible = false;
    std::optional<Fault> refused = std::nullopt; // why the file is refused
};

// Lets gtest print a row by its file name in failure messages.
std::ostream &operator<<(std::ostream &out, const CorpusStream &c) {
    return out << c.file;
}

// Rows fill file, rate, seconds, audible and refused in that order, and any trailing field left
// out keeps its default.
const CorpusStream kStreams[] = {
    {"wav/test3sMono.wav", 44100, 3.000, true},
    {"wav/8bit_pcm.wav", 8000, 0.100},
    {"wav/16bit_pcm.wav", 8000, 0.100},
    {"wav/24bit_pcm.wav", 8000, 0.100},
    {"wav/24bit_pcm_extended.wav", 8000, 0.128},
    {"wav/32bit_float.wav", 8000, 0.100},
    {"wav/test-48000Hz-2ch-64bit-float-le-wavex.wav", 48000, 0.010, true},
    // Big-endian RIFX: FFmpeg 5.1 does not read it.
    {"wav/test-44100Hz-2ch-32bit-float-be.wav", 0, 0, false, Fault::UnknownFormat},
    {"wav/test-8000Hz-le-1ch-1byte-ulaw.wav", 8000, 0.001, true},
    {"wav/adpcm.wav", 44100, 12.132},
    {"wav/mp3_audio.wav", 44100, 1.045},
    {"wav/test-1234Hz-le-1ch-10S-20bit-extra.wav", 1234, 0.008, true},
    {"wav/test-8000Hz-le-3ch-5S-24bit.wav", 8000, 0.001, true},
    {"wav/test-44100Hz-le-1ch-4bytes-rf64.wav", 44100, 0.100, true},
    {"wav/Front_Center.wav", 48000, 1.428, true},
    {"wav/ralarm.wav", 4143, 0.632, true},
    {"mp2/mpeg1_44_1khz.mp2", 44100, 0.104},
    {"mp2/mpeg1_48khz.mp2", 48000, 0.120},
    {"mp2/mpeg2_22050hz.mp2", 22050, 0.104},
    {"mp2/mpeg1_id3v2.mp2", 44100, 0.104},
    {"mp3/vbr_xing_header.mp3", 44100, 3.917, true},
    {"mp3/vbr44stereo.mp3", 44100, 9.040},
    {"mp3/vbr8.mp3", 8000, 9.040},
    {"mp3/cbr.mp3", 44100, 0.444, true},
    {"mp3/no-tags.mp3", 44100, 0.055, true},
    {"mp3/id3v22-test.mp3", 44100, 0.157},
    {"mp3/silence-44khz-56k-mono-1s.mp3", 44100, 1.045},
    {"mp3/silence-44-s-v1.mp3", 44100, 3.736},
    {"mp3/audacious-trailing-id32-id31.mp3", 44100, 3.736},
    {"mp3/image-text-encoding.mp3", 22050, 1.071},
    {"ogg/test.ogg", 44100, 0.997, true},
    {"ogg/multipagecomment.ogg", 44100, 3.682},
    {"ogg/multipage-setup.ogg", 44100, 4.129, true},
    {"ogg/negative_bitrate.ogg", 6000, 7.663, true},
    {"ogg/explosion1.ogg", 44100, 6.000, true},
    {"ogg/complete.oga", 44100, 1.089, true},
    // The header claims 1.66 s; a damaged packet ends what can be decoded.
    {"wma/issue_29.wma", 44100, 0.836, true},
    {"wma/silence-1.wma", 48000, 3.712},
    {"wma/silence-2.wma", 44100, 3.685},
    {"wma/silence-3.wma", 44100, 3.685},
    {"wma/mp3_audio.asf", 44100, 1.045},
    {"wma/multiple_values_images.wma", 8000, 0.064},
    // Damaged files: what is there plays, what is not there is refused.
    {"broken/vbri.mp3", 44100, 0.444, true},
    {"broken/apev2-lyricsv2.mp3", 44100, 1.934, true},
    {"broken/test-44100Hz-le-1ch-4bytes-early-eof.wav", 44100, 0.005, true},
    {"broken/incomplete.mp3", 0, 0, false, Fault::UnknownFormat},
    {"broken/id3v24-long-title.mp3", 0, 0, false, Fault::UnknownFormat},
    {"broken/empty_file.wav", 0, 0, false, Fault::DamagedFile},
    {"broken/zero_value_properties.wav", 0, 0, false, Fault::UnknownFormat},
    {"broken/test-44100Hz-le-1ch-4bytes-incomplete-chunk.wav", 0, 0, false, Fault::UnknownFormat},
    {"broken/invalid_object_size.wma", 0, 0, false, Fault::UnknownFormat},
    {"broken/zero_value_properties.ogg", 0, 0, false, Fault::DamagedFile},
};

// Parameterised over kStreams, so each row runs as its own test.
class CorpusStreamFile : public ::testing::TestWithParam<CorpusStream> {};

TEST_P(CorpusStreamFile, OpensAtItsRateAndLengthOrIsRefused) {
    const CorpusStream &c = GetParam();
    // Only the stream opener is tried here.
    Opened opened = attempt([&] { return engine::openStream(corpus(c.file).c_str()); });
    if (c.rate == 0) {
        EXPECT_EQ(opened.producer, nullptr);
        // This compares optionals, so the fault must be present and equal to the row's.
        EXPECT_EQ(opened.fault, c.refused);
        return;
    }
    ASSERT_NE(opened.producer, nullptr) << "fault " << faultText(opened.fault);
    EXPECT_EQ(opened.producer->sampleRate(), c.rate);
    std::vector<float> out = renderAll(*opened.producer);
    // Length in seconds comes from the frame count, within 2 ms. At 44100 Hz that is about ±88
    // frames.
    EXPECT_NEAR(frameCount(out) / double(c.rate), c.seconds, 0.002);
    for (float sample : out)
        ASSERT_TRUE(std::isfinite(sample));
    if (c.audible) {
        // A peak above -20 dB means above 0.1 of full scale.
        EXPECT_GT(decibels(peak(out)), -20.0);
    }
}

// Test names come from file paths with every non-alphanumeric character turned into an underscore,
// since gtest parameter names allow only letters, digits and underscores. For example,
// wav/8bit_pcm.wav becomes wav_8bit_pcm_wav.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusStreamFile, ::testing::ValuesIn(kStreams),
                         [](const auto &info) {
                             std::string name;
                             for (char c : std::string(info.param.file))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Songs are not streams: the stream opener leaves them to the song loader.
TEST(CorpusSongsAsStreams, AreRefusedAsUnknownFormat) {
    // One file per song format, given to the stream opener.
    for (const char *file : {"mod/TDZ3.MOD", "s3m/stereo.s3m", "xm/jeu1.xm", "it/gd-ite.it",
                             "mid/test-c-major-scale.mid"}) {
        Opened opened = attempt([&] { return engine::openStream(corpus(file).c_str()); });
        EXPECT_EQ(opened.producer, nullptr) << file;
        EXPECT_EQ(opened.fault, Fault::UnknownFormat) << file;
    }
}

// The damaged song files of the corpus: refused, or loaded and rendered to their end.
TEST(CorpusBrokenSongs, AreRefusedOrPlayToTheirEnd) {
    struct Case {
        const char *file;
        std::optional<Fault> refused; // none: loads
    };
    // Every case but the last is refused, and the last must load.
    for (Case c : {Case{"broken/test-corrupt-file-missing-byte.mid", Fault::DamagedFile},
                   Case{"broken/test-not-a-midi-file.mid", Fault::UnknownFormat},
                   Case{"broken/èmpty.mid", Fault::DamagedFile},
                   Case{"broken/load_it_truncated_header.it", Fault::UnknownFormat},
                   Case{"broken/load_xm_orders_mismatch.xm", Fault::UnknownFormat},
                   Case{"broken/load_st_shift_base_finetune.mod", Fault::UnknownFormat},
                   Case{"broken/play_it_truncated_sample.it", std::nullopt}}) {
        SCOPED_TRACE(c.file);
        Opened song = attempt([&] { return engine::loadSong(corpus(c.file).c_str(), 44100); });
        // This is checked for the loading case too, where the fault must be empty.
        EXPECT_EQ(song.fault, c.refused);
        if (c.refused) {
            EXPECT_EQ(song.producer, nullptr);
            continue;
        }
        ASSERT_NE(song.producer, nullptr);
        std::vector<float> out = renderAll(*song.producer);
        // Only play_it_truncated_sample.it reaches here. It must give about 7.991 s at 44100 Hz,
        // within 0.15 s.
        EXPECT_NEAR(frameCount(out) / 44100.0, 7.991, 0.15);
    }
}

// Every damaged file through both loaders, as the player offers it: no crash, and a refusal
// names a reason.
TEST(CorpusBroken, EveryFileThroughBothLoadersIsRefusedOrEnds) {
    // Every entry in the broken folder, in directory order, including any not listed in the tests
    // above.
    for (const auto &entry : std::filesystem::directory_iterator(corpus("broken"))) {
        SCOPED_TRACE(entry.path().string());
        for (bool asSong : {true, false}) {
            Opened opened = attempt([&] {
                return asSong ? engine::loadSong(entry.path().c_str(), 44100)
                              : engine::openStream(entry.path().c_str());
            });
            // A refusal must name UnknownFormat or DamagedFile.
            if (!opened.producer) {
                EXPECT_TRUE(opened.fault == Fault::UnknownFormat ||
                            opened.fault == Fault::DamagedFile)
                    << faultText(opened.fault);
                continue;
            }
            // Rendering is capped at 60 s, and a producer still going at the cap counts as one
            // that does not end.
            std::vector<float> out = renderAll(*opened.producer, 4096, 44100 * 60);
            EXPECT_LT(frameCount(out), size_t{44100 * 60});
        }
    }
}

} // namespace
