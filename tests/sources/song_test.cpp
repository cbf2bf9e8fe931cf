// Songs: tracker modules through libopenmpt, MIDI and RIFF-MIDI through FluidSynth.
#include "failures.h"
#include "levels.h"
#include "producer_render.h"
#include "scoped_environment.h"
#include "source/loaders.h"
#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace testing_support;
using engine::Fault;

namespace {

// Rate every song is loaded at, except in the tests that vary it.
constexpr int kRate = 44100;

// Renders in chunks of 4096 and stops at seconds times the producer's rate, e.g. 3.0 s at 44100
// gives a limit of 132300.
std::vector<float> renderSeconds(engine::Producer &producer, double seconds) {
    return renderAll(producer, 4096, static_cast<size_t>(seconds * producer.sampleRate()));
}

// audible false exempts a file from the sound check at its start; seconds is checked only for
// songs of 20 s or less.
struct SongCase {
    const char *file;
    // The length of the song's first sub-song (what a tracker plays from the first order) or
    // as the SMF tempo map gives it. openmpt123 sums all sub-songs, hence some longer figures.
    double seconds;
    bool audible = true;
};

std::ostream &operator<<(std::ostream &out, const SongCase &c) {
    return out << c.file;
}

// Parameter names may hold only letters, digits and underscores, so every other byte becomes '_':
// mod/TDZ3.MOD is named mod_TDZ3_MOD, and each byte of a non-ASCII name becomes its own
// underscore.
std::string caseName(const ::testing::TestParamInfo<SongCase> &info) {
    std::string name;
    for (char c : std::string(info.param.file))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Songs longer than 20 s here are only checked for sound at their start; the length test skips
// them, as it renders each song to its end.
const SongCase kModules[] = {
    {"mod/openmpt_test.mod", 2.040},
    {"mod/TDZ3.MOD", 7.680},
    {"mod/pattern_loop_octalyser.mod", 1.190},
    {"mod/pattern_loop_dt.mod", 1.190},
    {"mod/load_mod_shift_base_finetune.mod", 0.480},
    {"mod/high-score.mod", 69.119},
    {"s3m/openmpt_test.s3m", 1231.392},
    {"s3m/format_s3m_schism.s3m", 0.120},
    {"s3m/stereo.s3m", 5.765},
    {"s3m/stage1.s3m", 46.640},
    {"xm/openmpt_test.xm", 6.906, false}, // library test files without sample data

    {"xm/format_xm_pattrunc.xm", 2.760},
    {"xm/pattern_jump_skale_break.xm", 1.000},
    {"xm/libxmp_test.xm", 15.359, false},
    {"xm/jeu1.xm", 116.328},
    {"it/format_it_schism.it", 0.120},
    {"it/mpt116_32chn.it", 0.468},
    {"it/pattern_loop_it100.it", 9.559},
    {"it/stereo.it", 11.519},
    {"it/gd-ite.it", 23.040},
};

class ModuleSong : public ::testing::TestWithParam<SongCase> {};

// Only the first 3 s are rendered; their peak must rise above -60 dB, a check left out for files
// marked not audible.
TEST_P(ModuleSong, LoadsAndRendersSoundFromItsStart) {
    Opened song = attempt([&] { return engine::loadSong(corpus(GetParam().file).c_str(), kRate); });
    ASSERT_NE(song.producer, nullptr) << "fault " << faultText(song.fault);
    EXPECT_EQ(song.producer->sampleRate(), kRate);
    std::vector<float> start = renderSeconds(*song.producer, 3.0);
    if (GetParam().audible) {
        EXPECT_GT(decibels(peak(start)), -60.0);
    }
}

// Modules end after their last row, with a short fade so the end does not click.
TEST(ModuleSongLength, ShortSongsEndAtTheirLength) {
    // Each short module must end no earlier than 0.01 s before its length and no more than 0.15 s
    // after, room for the fade: TDZ3.MOD at 7.680 s must end between 7.670 and 7.830 s.
    for (const SongCase &c : kModules) {
        if (c.seconds > 20.0) continue;
        SCOPED_TRACE(c.file);
        Opened song = attempt([&] { return engine::loadSong(corpus(c.file).c_str(), kRate); });
        ASSERT_NE(song.producer, nullptr);
        // renderAll without a limit runs until the producer stops giving samples, so the frame
        // count over the rate is the song's played length.
        double seconds = frameCount(renderAll(*song.producer)) / double(kRate);
        EXPECT_GE(seconds, c.seconds - 0.01);
        EXPECT_LE(seconds, c.seconds + 0.15);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ModuleSong, ::testing::ValuesIn(kModules), caseName);

const SongCase kMidis[] = {
    {"mid/test-c-major-scale.mid", 4.0},
    // Two sequences meant to follow each other; FluidSynth plays them at once.
    {"mid/test-2-tracks-type-2.mid", 4.5},
    {"mid/test-all-gm-percussion.mid", 137.25},
    {"mid/test-karaoke-kar.mid", 10.6},
    {"mid/test-smpte-offset.mid", 4.0},
    {"mid/test-non-midi-track.mid", 4.0},
    {"mid/test-running-status-sysex.mid", 4.0},
    {"mid/ⓉⒺⓈⓉ.mid", 2.4},
    {"mid/5432gone_redfarn.mid", 60.002},
    {"mid/colossus.mid", 83.007},
};

class MidiSong : public ::testing::TestWithParam<SongCase> {};

// MIDI starts must peak above -50 dB, a stricter bar than the modules' -60 dB, and no MIDI file is
// exempt.
TEST_P(MidiSong, LoadsAndRendersSoundFromItsStart) {
    Opened song = attempt([&] { return engine::loadSong(corpus(GetParam().file).c_str(), kRate); });
    ASSERT_NE(song.producer, nullptr) << "fault " << faultText(song.fault);
    EXPECT_EQ(song.producer->sampleRate(), kRate);
    std::vector<float> start = renderSeconds(*song.producer, 3.0);
    EXPECT_GT(decibels(peak(start)), -50.0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, MidiSong, ::testing::ValuesIn(kMidis), caseName);

TEST(MidiSongLength, ShortSongsEndSoonAfterTheirLastEvent) {
    for (const SongCase &c : kMidis) {
        if (c.seconds > 20.0) continue;
        SCOPED_TRACE(c.file);
        Opened song = attempt([&] { return engine::loadSong(corpus(c.file).c_str(), kRate); });
        ASSERT_NE(song.producer, nullptr);
        double seconds = frameCount(renderAll(*song.producer)) / double(kRate);
        // The tracks' last events may lie a little after the last note; the release and the
        // reverb then ring on for up to three seconds.
        EXPECT_GE(seconds, c.seconds - 0.1);
        // A 4.0 s file must end between 3.9 and 7.5 s.
        EXPECT_LE(seconds, c.seconds + 3.5);
    }
}

// Two files that bend the format's rules hold the same scale as the plain one: an unknown chunk
// before the track, and notes in running status after a SysEx. Both must play it note for note.
TEST(MidiSongQuirks, ToleratedQuirksPlayLikeTheCleanFile) {
    // The plain scale is rendered to its end and serves as the reference for both quirky files.
    Opened clean = attempt(
        [&] { return engine::loadSong(corpus("mid/test-c-major-scale.mid").c_str(), kRate); });
    ASSERT_NE(clean.producer, nullptr);
    std::vector<float> expected = renderAll(*clean.producer);
    // Without this, two silent renders would compare equal and the check below would prove
    // nothing.
    ASSERT_GT(peak(expected), 0.01);
    for (const char *file : {"mid/test-non-midi-track.mid", "mid/test-running-status-sysex.mid"}) {
        Opened song = attempt([&] { return engine::loadSong(corpus(file).c_str(), kRate); });
        ASSERT_NE(song.producer, nullptr) << file << ": error " << faultText(song.fault);
        // EXPECT_EQ on float vectors needs the same length and equal samples, so each quirky file
        // must render sample for sample like the clean one.
        EXPECT_EQ(renderAll(*song.producer), expected) << file;
    }
}

// Both renderers must give the same samples every time from the start: after a reload, after a
// rewind, and whatever size of chunk the caller asks for.
TEST(SongRendering, IsTheSameOnReloadRewindAndAnyChunkSize) {
    // One file per renderer: the .it goes through libopenmpt and the .mid through FluidSynth.
    for (const char *file : {"it/stereo.it", "mid/test-c-major-scale.mid"}) {
        SCOPED_TRACE(file);
        const double seconds = 2.5;
        Opened first = attempt([&] { return engine::loadSong(corpus(file).c_str(), kRate); });
        ASSERT_NE(first.producer, nullptr);
        std::vector<float> reference = renderSeconds(*first.producer, seconds);
        // A silent reference would let every comparison below pass.
        ASSERT_GT(peak(reference), 0.0);

        Opened second = attempt([&] { return engine::loadSong(corpus(file).c_str(), kRate); });
        ASSERT_NE(second.producer, nullptr);
        // A fresh load rendered in chunks of 1000 rather than 4096, up to the same limit of 2.5 ×
        // 44100 = 110250, must match.
        EXPECT_EQ(renderAll(*second.producer, 1000, seconds * kRate), reference);

        // The first producer has already rendered; after the rewind, chunks of 777, which divide
        // neither 1000 nor 4096, must give the reference again.
        ASSERT_TRUE(first.producer->rewind());
        EXPECT_EQ(renderAll(*first.producer, 777, seconds * kRate), reference);
    }
}

TEST(SongRendering, FollowsTheRenderRate) {
    for (const char *file : {"xm/pattern_jump_skale_break.xm", "mid/ⓉⒺⓈⓉ.mid"}) {
        SCOPED_TRACE(file);
        std::vector<double> seconds;
        // The same song loaded at 22050 and at 48000 must last within 0.05 s of each other, so its
        // length follows the song and not the rate.
        for (int rate : {22050, 48000}) {
            Opened song = attempt([&] { return engine::loadSong(corpus(file).c_str(), rate); });
            ASSERT_NE(song.producer, nullptr) << "fault " << faultText(song.fault);
            EXPECT_EQ(song.producer->sampleRate(), rate);
            seconds.push_back(frameCount(renderAll(*song.producer)) / double(rate));
        }
        EXPECT_NEAR(seconds[0], seconds[1], 0.05);
    }
}

TEST(SongRendering, RefusesRatesTheRenderersCannotMake) {
    // TDZ3.MOD loads at 44100 in the other tests, so each refusal here comes from the rate alone:
    // zero, negative, too low and too high all give BadArgument.
    for (int rate : {0, -44100, 1000, 1'000'000}) {
        Opened song =
            attempt([&] { return engine::loadSong(corpus("mod/TDZ3.MOD").c_str(), rate); });
        EXPECT_EQ(song.producer, nullptr);
        EXPECT_EQ(song.fault, Fault::BadArgument) << rate;
    }
}

// RIFF-MIDI: a Standard MIDI File in the "data" chunk of a RIFF "RMID" form.
std::vector<std::uint8_t> wrapInRmid(const std::vector<std::uint8_t> &smf, bool withExtraChunk) {
    // Writes the first four characters of tag, without its terminating zero.
    auto appendTag = [](std::vector<std::uint8_t> &out, const char *tag) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(tag[i]));
    };
    // RIFF lengths are little-endian: 5 becomes 05 00 00 00.
    auto appendLength = [](std::vector<std::uint8_t> &out, std::uint32_t length) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back((length >> shift) & 0xff);
    };
    std::vector<std::uint8_t> body;
    appendTag(body, "RMID");
    if (withExtraChunk) { // an odd-sized chunk before the data, padded to even
        appendTag(body, "DISP");
        appendLength(body, 5);
        // Five bytes of payload, as the length says, then one pad byte that the length does not
        // count.
        body.insert(body.end(), {1, 0, 0, 0, 'x', 0});
    }
    appendTag(body, "data");
    appendLength(body, static_cast<std::uint32_t>(smf.size()));
    body.insert(body.end(), smf.begin(), smf.end());
    // The pad byte follows the data but stays out of the data chunk's length.
    if (smf.size() & 1) body.push_back(0);
    std::vector<std::uint8_t> file;
    appendTag(file, "RIFF");
    // The RIFF length counts everything after its own eight-byte header, starting at the RMID form
    // type.
    appendLength(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(RiffMidi, PlaysExactlyLikeTheMidiFileItWraps) {
    const std::string plain = corpus("mid/test-c-major-scale.mid");
    Opened reference = attempt([&] { return engine::loadSong(plain.c_str(), kRate); });
    ASSERT_NE(reference.producer, nullptr);
    std::vector<float> expected = renderAll(*reference.producer);

    TempDir dir;
    for (bool extraChunk : {false, true}) {
        SCOPED_TRACE(extraChunk ? "with a chunk before the data" : "data chunk only");
        // The two files also differ in the case of their extension.
        auto path = dir.file(extraChunk ? "extra.RMI" : "plain.rmi");
        writeBytes(path, wrapInRmid(readBytes(plain), extraChunk));
        Opened song = attempt([&] { return engine::loadSong(path.c_str(), kRate); });
        ASSERT_NE(song.producer, nullptr) << "fault " << faultText(song.fault);
        // Either container must give the very samples of the plain file.
        EXPECT_EQ(renderAll(*song.producer), expected);
    }
}

TEST(RiffMidi, DamagedContainersAreRefused) {
    std::vector<std::uint8_t> smf = readBytes(corpus("mid/test-c-major-scale.mid"));
    std::vector<std::uint8_t> good = wrapInRmid(smf, false);
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
    };
    // Offsets in the unpadded layout: 0 RIFF, 4 its length, 8 RMID, 12 data, 16 the data length,
    // 20 the MThd of the wrapped file.
    std::vector<std::uint8_t> noData = good, overlong = good, notMidiInside = good;
    noData[12] = 'D'; // the "data" chunk renamed: no MIDI inside
    // Sets the data length to 0x7fffffff, little-endian, far past the end of the file.
    overlong[16] = 0xff, overlong[17] = 0xff, overlong[18] = 0xff, overlong[19] = 0x7f;
    notMidiInside[20] = 'X'; // "MThd" spoiled
    TempDir dir;
    for (const Case &c : {Case{"no data chunk", noData}, Case{"data past the end", overlong},
                          Case{"no MIDI in the data", notMidiInside},
                          Case{"cut after the form", {good.begin(), good.begin() + 14}}}) {
        SCOPED_TRACE(c.name);
        auto path = dir.file("bad.rmi");
        writeBytes(path, c.bytes);
        Opened song = attempt([&] { return engine::loadSong(path.c_str(), kRate); });
        EXPECT_EQ(song.producer, nullptr);
        // Every case must be refused as damaged, not as an unknown format.
        EXPECT_EQ(song.fault, Fault::DamagedFile);
    }
}

TEST(SoundFont, EnvironmentChoiceIsUsedAndAMissingOneFailsMidiOnly) {
    {
        ScopedEnvironment chosen("VELMORINTH_SOUNDFONT", "/usr/share/sounds/sf2/TimGM6mb.sf2");
        Opened song = attempt(
            [&] { return engine::loadSong(corpus("mid/test-c-major-scale.mid").c_str(), kRate); });
        ASSERT_NE(song.producer, nullptr) << "fault " << faultText(song.fault);
        EXPECT_GT(peak(renderSeconds(*song.producer, 2.0)), 1e-3);
    }
    TempDir dir;
    // A path that does not exist: MIDI loading fails with NoSynthesizer, while the module below
    // still loads, so only MIDI depends on the SoundFont.
    ScopedEnvironment missing("VELMORINTH_SOUNDFONT", dir.file("none.sf2").string());
    Opened midi = attempt(
        [&] { return engine::loadSong(corpus("mid/test-c-major-scale.mid").c_str(), kRate); });
    EXPECT_EQ(midi.producer, nullptr);
    EXPECT_EQ(midi.fault, Fault::NoSynthesizer);
    EXPECT_NE(
        attempt([&] { return engine::loadSong(corpus("mod/TDZ3.MOD").c_str(), kRate); }).producer,
        nullptr);

    auto notASoundFont = dir.file("text.sf2");
    // Nine bytes of text under an .sf2 name, which must be refused like a missing file.
    writeBytes(notASoundFont, {'n', 'o', 't', ' ', 'a', ' ', 's', 'f', '2'});
    ScopedEnvironment bogus("VELMORINTH_SOUNDFONT", notASoundFont.string());
    midi = attempt(
        [&] { return engine::loadSong(corpus("mid/test-c-major-scale.mid").c_str(), kRate); });
    EXPECT_EQ(midi.producer, nullptr);
    EXPECT_EQ(midi.fault, Fault::NoSynthesizer);
}

// Files that are streams, not songs, are refused with "unknown format" so the player can open
// them as streams next.
TEST(NotASong, EveryStreamFileOfTheCorpusIsRefusedAsUnknownFormat) {
    // Counting the files keeps an empty or absent corpus folder from passing unnoticed; more than
    // 40 must be offered.
    int offered = 0;
    for (const char *folder : {"wav", "mp2", "mp3", "ogg", "wma"})
        for (const auto &entry : std::filesystem::directory_iterator(corpus(folder))) {
            Opened song = attempt([&] { return engine::loadSong(entry.path().c_str(), kRate); });
            EXPECT_EQ(song.producer, nullptr) << entry.path();
            EXPECT_EQ(song.fault, Fault::UnknownFormat) << entry.path();
            ++offered;
        }
    EXPECT_GT(offered, 40);
}

TEST(NotASong, DirectMusicSegmentsAreRefusedAsUnknownFormat) {
    // A minimal segment: RIFF form "DMSG" with a segment header chunk.
    std::vector<std::uint8_t> segment = {'R', 'I', 'F', 'F', 28,  0,   0,  0, 'D', 'M',
                                         'S', 'G', 's', 'e', 'g', 'h', 16, 0, 0,   0};
    // The RIFF length 28 is these 36 bytes less the eight-byte header, and the segh chunk's 16
    // bytes run from offset 20 to 36; resize fills them with zeros.
    segment.resize(36, 0);
    TempDir dir;
    auto path = dir.file("intro.SGT");
    writeBytes(path, segment);
    Opened song = attempt([&] { return engine::loadSong(path.c_str(), kRate); });
    EXPECT_EQ(song.producer, nullptr);
    EXPECT_EQ(song.fault, Fault::UnknownFormat);
}

} // namespace
