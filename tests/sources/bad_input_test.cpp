// Input that is not what its name says: nothing must crash or hang, and each refusal names its
// reason with the engine's error code.
#include "failures.h"
#include "levels.h"
#include "producer_render.h"
#include "source/loaders.h"
#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace testing_support;
using engine::Fault;

namespace {

// Every extension the player's open dialog offers.
const char *const kOfferedExtensions[] = {".MOD", ".S3M", ".XM",  ".IT",  ".MID",
                                          ".RMI", ".SGT", ".WAV", ".MP2", ".MP3",
                                          ".OGG", ".WMA", ".ASF", ".mp3", ".wav"};

// A producer that opened must still end, with finite samples.
void expectEndsWithFiniteSamples(engine::Producer &producer) {
    // The cap is ten million frames, and a producer still giving samples at the cap counts as one
    // that did not end.
    std::vector<float> out = renderAll(producer, 4096, 10'000'000);
    EXPECT_LT(frameCount(out), 10'000'000u) << "did not end";
    size_t nonFinite = 0;
    for (float s : out)
        nonFinite += !std::isfinite(s);
    EXPECT_EQ(nonFinite, 0u);
}

// Seeds rise by one per file, so every file gets different but reproducible bytes. The song loader
// must always answer UnknownFormat, while the stream opener may also call the noise damaged.
TEST(BadInput, RandomBytesBehindEveryOfferedExtensionAreRefused) {
    TempDir dir;
    std::uint32_t seed = 1;
    for (const char *extension : kOfferedExtensions) {
        // Sizes run from a single byte to more than 64 KiB.
        for (size_t size : {size_t{1}, size_t{3}, size_t{100}, size_t{4096}, size_t{70000}}) {
            SCOPED_TRACE(std::string(extension) + " " + std::to_string(size) + " bytes");
            auto path = dir.file("noise" + std::string(extension));
            writeBytes(path, randomBytes(seed++, size));
            Opened song = attempt([&] { return engine::loadSong(path.c_str(), 44100); });
            EXPECT_EQ(song.producer, nullptr);
            EXPECT_EQ(song.fault, Fault::UnknownFormat);
            Opened stream = attempt([&] { return engine::openStream(path.c_str()); });
            EXPECT_EQ(stream.producer, nullptr);
            EXPECT_TRUE(stream.fault == Fault::UnknownFormat || stream.fault == Fault::DamagedFile)
                << faultText(stream.fault);
        }
    }
}

// Random bytes behind a real format's magic: the format is known, the content is rubbish.
TEST(BadInput, RubbishBehindAKnownSignatureDoesNotCrash) {
    // A named signature whose bytes start the file.
    struct Magic {
        const char *name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Magic> magics = {
        {"riff wave", {'R', 'I', 'F', 'F', 0xff, 0xff, 0, 0, 'W', 'A', 'V', 'E'}},
        {"riff wave fmt", {'R', 'I', 'F', 'F', 0xff, 0xff, 0, 0, 'W', 'A', 'V',  'E',  'f', 'm',
                           't', ' ', 16,  0,   0,    0,    1, 0, 2,   0,   0x44, 0xac, 0,   0}},
        {"riff rmid", {'R', 'I', 'F', 'F', 0xff, 0xff, 0, 0, 'R', 'M', 'I', 'D'}},
        {"smf", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96}},
        {"ogg", {'O', 'g', 'g', 'S', 0}},
        {"id3", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10}},
        {"mpeg sync", {0xff, 0xfb, 0x90, 0x64}},
        {"asf",
         {0x30, 0x26, 0xb2, 0x75, 0x8e, 0x66, 0xcf, 0x11, 0xa6, 0xd9, 0x00, 0xaa, 0x00, 0x62, 0xce,
          0x6c}},
        {"flac", {'f', 'L', 'a', 'C'}},
        {"impulse tracker", {'I', 'M', 'P', 'M'}},
        {"extended module",
         {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M', 'o', 'd', 'u', 'l', 'e', ':', ' '}},
    };
    TempDir dir;
    std::uint32_t seed = 100;
    for (const Magic &magic : magics) {
        // A tail of 0 leaves the signature on its own with nothing after it.
        for (size_t tail : {size_t{0}, size_t{50}, size_t{5000}}) {
            SCOPED_TRACE(std::string(magic.name) + " + " + std::to_string(tail));
            std::vector<std::uint8_t> bytes = magic.bytes;
            std::vector<std::uint8_t> noise = randomBytes(seed++, tail);
            bytes.insert(bytes.end(), noise.begin(), noise.end());
            // Every case is written under the same .bin name, so only the content can lead a
            // loader to a format.
            auto path = dir.file("rubbish.bin");
            writeBytes(path, bytes);
            // Each file goes through both the song loader and the stream opener. One that opens
            // must play to its end with finite samples, and one that is refused must name
            // UnknownFormat or DamagedFile.
            for (bool asSong : {true, false}) {
                Opened opened = attempt([&] {
                    return asSong ? engine::loadSong(path.c_str(), 44100)
                                  : engine::openStream(path.c_str());
                });
                if (opened.producer) {
                    expectEndsWithFiniteSamples(*opened.producer);
                } else {
                    EXPECT_TRUE(opened.fault == Fault::UnknownFormat ||
                                opened.fault == Fault::DamagedFile)
                        << faultText(opened.fault);
                }
            }
        }
    }
}

TEST(BadInput, EmptyFilesAreRefused) {
    TempDir dir;
    for (const char *extension : kOfferedExtensions) {
        SCOPED_TRACE(extension);
        auto path = dir.file("empty" + std::string(extension));
        // A zero-length file behind each offered extension.
        writeBytes(path, {});
        Opened song = attempt([&] { return engine::loadSong(path.c_str(), 44100); });
        EXPECT_EQ(song.producer, nullptr);
        EXPECT_EQ(song.fault, Fault::UnknownFormat); // so the player goes on to the stream opener
        Opened stream = attempt([&] { return engine::openStream(path.c_str()); });
        EXPECT_EQ(stream.producer, nullptr);
        // Unlike the song loader, the stream opener calls an empty file damaged.
        EXPECT_EQ(stream.fault, Fault::DamagedFile);
    }
}

TEST(BadInput, PathsWithoutAFileAreNotFound) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.mp3"));
    const std::string missing = dir.file("missing.wav").string();
    const std::string folder = dir.file("folder.mp3").string();
    // A real corpus file used as if it were a directory.
    const std::string throughAFile = corpus("wav/ralarm.wav") + "/inside.wav";
    // Five kinds of path with no file to read: a missing name, a directory with a stream
    // extension, a path that goes through a regular file, the empty string and a null pointer.
    // Both openers must call each one FileMissing.
    for (const char *path : {missing.c_str(), folder.c_str(), throughAFile.c_str(), "",
                             static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(path ? path : "(null)");
        Opened song = attempt([&] { return engine::loadSong(path, 44100); });
        EXPECT_EQ(song.producer, nullptr);
        EXPECT_EQ(song.fault, Fault::FileMissing);
        Opened stream = attempt([&] { return engine::openStream(path); });
        EXPECT_EQ(stream.producer, nullptr);
        EXPECT_EQ(stream.fault, Fault::FileMissing);
    }
}

TEST(BadInput, NonAsciiAndColonPathsOpen) {
    TempDir dir;
    // A colon would make FFmpeg read the start of the name as a protocol if it opened the path.
    for (const char *name : {"ünnepi dal ♫.wav", "file:odd.wav", "ⓉⒺⓈⓉ 'quoted'.wav"}) {
        SCOPED_TRACE(name);
        auto path = dir.file(name);
        std::filesystem::copy_file(corpus("wav/ralarm.wav"), path);
        Opened stream = attempt([&] { return engine::openStream(path.c_str()); });
        ASSERT_NE(stream.producer, nullptr) << "fault " << faultText(stream.fault);
        // 4143 Hz is the rate ralarm.wav gives under its ordinary name, so the unusual name
        // changes nothing.
        EXPECT_EQ(stream.producer->sampleRate(), 4143);
    }
    // A MIDI file under a non-ASCII name goes through the song loader.
    auto song = dir.file("dallam ♪.mid");
    std::filesystem::copy_file(corpus("mid/ⓉⒺⓈⓉ.mid"), song);
    EXPECT_NE(attempt([&] { return engine::loadSong(song.c_str(), 44100); }).producer, nullptr);
}

// One real corpus file per format is cut short at each point below and fed to both openers.
TEST(BadInput, TruncatedFilesAreRefusedOrEndEarly) {
    TempDir dir;
    for (const char *file :
         {"wav/test3sMono.wav", "wav/adpcm.wav", "mp3/vbr_xing_header.mp3", "mp2/mpeg1_id3v2.mp2",
          "ogg/test.ogg", "wma/issue_29.wma", "mod/high-score.mod", "s3m/stage1.s3m", "xm/jeu1.xm",
          "it/gd-ite.it", "mid/colossus.mid"}) {
        std::vector<std::uint8_t> whole = readBytes(corpus(file));
        std::string extension = std::filesystem::path(file).extension().string();
        // The cut points are a few bytes, header-sized lengths, and a third of the whole file.
        for (size_t size :
             {size_t{1}, size_t{4}, size_t{12}, size_t{44}, size_t{200}, whole.size() / 3}) {
            SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(size));
            auto path = dir.file("cut" + extension);
            // Only the first size bytes of the original are written, under the original's
            // extension.
            writeBytes(path, {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)});
            for (bool asSong : {true, false}) {
                Opened opened = attempt([&] {
                    return asSong ? engine::loadSong(path.c_str(), 44100)
                                  : engine::openStream(path.c_str());
                });
                if (opened.producer) {
                    expectEndsWithFiniteSamples(*opened.producer);
                } else {
                    EXPECT_TRUE(opened.fault == Fault::UnknownFormat ||
                                opened.fault == Fault::DamagedFile)
                        << faultText(opened.fault);
                }
            }
        }
    }
}

// Writes the most significant byte first, so 0xfffffff0 becomes ff ff ff f0.
void putBigEndian32(std::vector<std::uint8_t> &bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Writes the least significant byte first, so 0xfffffff0 becomes f0 ff ff ff.
void putLittleEndian32(std::vector<std::uint8_t> &bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(BadInput, HugeLengthsInHeadersAreRefusedOrReadOnlyAsFarAsTheData) {
    TempDir dir;
    std::vector<std::uint8_t> midi = readBytes(corpus("mid/test-c-major-scale.mid"));
    for (size_t lengthField : {size_t{4}, size_t{18}}) { // MThd length, first MTrk length
        SCOPED_TRACE("MIDI length at " + std::to_string(lengthField));
        std::vector<std::uint8_t> bytes = midi;
        // A length near 4 GB, far beyond the file's real size, must make the song loader refuse
        // the file as damaged.
        putBigEndian32(bytes, lengthField, 0xfffffff0u);
        auto path = dir.file("huge.mid");
        writeBytes(path, bytes);
        Opened song = attempt([&] { return engine::loadSong(path.c_str(), 44100); });
        EXPECT_EQ(song.producer, nullptr);
        EXPECT_EQ(song.fault, Fault::DamagedFile);
    }

    // A WAV whose data chunk claims 4 GB: the samples present play, then it ends.
    auto source = dir.file("tone.wav");
    // Half a second of a 440 Hz sine, mono 16-bit at 8000 Hz, which is 4000 frames.
    ASSERT_TRUE(run("sox -D -n -r 8000 -c 1 -b 16 " + quoted(source) + " synth 0.5 sine 440"));
    std::vector<std::uint8_t> wav = readBytes(source);
    // Confirms that the data chunk header sits at byte 36, so its length field is at byte 40.
    ASSERT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    putLittleEndian32(wav, 40, 0xfffffff0u);
    // The RIFF size at byte 4 is raised as well, so the whole file claims about 4 GB, not only its
    // data chunk.
    putLittleEndian32(wav, 4, 0xfffffff8u);
    auto path = dir.file("huge.wav");
    writeBytes(path, wav);
    Opened stream = attempt([&] { return engine::openStream(path.c_str()); });
    ASSERT_NE(stream.producer, nullptr) << "fault " << faultText(stream.fault);
    // 0.5 s × 8000 Hz = 4000 frames: exactly the samples present, with nothing added for the
    // claimed rest.
    EXPECT_EQ(frameCount(renderAll(*stream.producer)), 4000u);

    // A fmt chunk claiming 4 GB leaves nothing to play.
    wav = readBytes(source);
    // Byte 16 holds the fmt chunk's length, and a near-4 GB value there swallows everything after
    // it.
    putLittleEndian32(wav, 16, 0xfffffff0u);
    writeBytes(path, wav);
    stream = attempt([&] { return engine::openStream(path.c_str()); });
    EXPECT_EQ(stream.producer, nullptr);
    // Any fault is accepted here, as long as one is named.
    EXPECT_NE(stream.fault, std::nullopt);
}

} // namespace
