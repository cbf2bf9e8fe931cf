// The file types the desktop is told the player opens: the desktop entry, the metainfo and MPRIS
// name the same ones, each is known to the MIME database or declared by our own MIME package, and
// a file of each plays (rendered offline by the real engine, songs first as "Load file" does).
#include "fmod.h"
#include "levels.h"
#include "media_types.h"
#include "offline_engine.h"
#include "temp_dir.h"
#include "test_files.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

namespace {

// Source tree root, used for the desktop entry, metainfo and MIME package files.
const QString Source = QStringLiteral(VELMORINTH_SOURCE_DIR);

// Returns an empty string when the file cannot be opened; the system database check relies on this
// to report a missing shared-mime-info.
QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Collects capture group 1 of every match in document order; MultilineOption lets ^ and $ match at
// each line, so a single key line of the desktop entry can be picked out.
QStringList captures(const QString &text, const QString &pattern) {
    QStringList out;
    auto it = QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

TEST(MediaTypes, DesktopEntryMetainfoAndPlayerNameTheSameTypes) {
    const QString entry = readText(Source + "/resources/org.velmorinth.Velmorinth.desktop");
    // The entry must have exactly one MimeType= line; its semicolon list, with the trailing empty
    // item skipped, must equal playableMediaTypes() in the same order, as must the metainfo's
    // mediatype elements.
    const QStringList lines = captures(entry, QStringLiteral("^MimeType=(.*)$"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].split(';', Qt::SkipEmptyParts), playableMediaTypes());

    const QString metainfo = readText(Source + "/resources/org.velmorinth.Velmorinth.metainfo.xml");
    EXPECT_EQ(captures(metainfo, QStringLiteral("<mediatype>([^<]*)</mediatype>")),
              playableMediaTypes());
}

TEST(MediaTypes, EachIsKnownToTheMimeDatabaseOrDeclaredByOurPackage) {
    const QString system = readText(QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml"));
    ASSERT_FALSE(system.isEmpty()) << "the shared MIME database (shared-mime-info) is missing";
    const QString ours = readText(Source + "/resources/velmorinth-mime.xml");
    // Types our own package declares, read from each mime-type element's type attribute.
    const QStringList declared = captures(ours, QStringLiteral("<mime-type type=\"([^\"]*)\""));
    EXPECT_FALSE(declared.isEmpty());
    for (const QString &type : playableMediaTypes()) {
        // A type counts as known if the system database has it as a type or as an alias.
        const bool known = system.contains("<mime-type type=\"" + type + "\"") ||
                           system.contains("<alias type=\"" + type + "\"");
        // Passes only when exactly one holds: known and declared means it is declared twice,
        // neither means nobody declares it.
        EXPECT_NE(known, declared.contains(type))
            << type.toStdString() << (known ? " is declared twice" : " is known to nobody");
    }
}

// A file of a type: from the corpus, or made by a command from a two-second tone (%2 is the
// tone input, %1 the output path).
struct Sample {
    // The MIME type under test; it also names the test instance.
    const char *type;
    // Path inside the test corpus; when null, the file is made by command instead.
    const char *corpusFile;
    // Command template with %1 the quoted output path and %2 the Tone input arguments.
    const char *command;
    // Suffix of the made file, so the generated name reads e.g. "sample.mp2".
    const char *extension;
};

// Lets gtest print a parameter as its type instead of raw bytes.
void PrintTo(const Sample &s, std::ostream *out) {
    *out << s.type;
}

// Each entry has either a corpus file or a command, except audio/x-rmid, which has neither and is
// built by riffMidi in the test body.
const Sample Samples[] = {
    Sample{"audio/x-mod", "mod/high-score.mod", nullptr, nullptr},
    Sample{"audio/x-s3m", "s3m/stage1.s3m", nullptr, nullptr},
    Sample{"audio/x-xm", "xm/jeu1.xm", nullptr, nullptr},
    Sample{"audio/x-it", "it/gd-ite.it", nullptr, nullptr},
    Sample{"audio/midi", "mid/test-c-major-scale.mid", nullptr, nullptr},
    Sample{"audio/x-rmid", nullptr, nullptr, nullptr},
    Sample{"audio/mpeg", "mp3/vbr_xing_header.mp3", nullptr, nullptr},
    Sample{"audio/mp2", nullptr, "ffmpeg -v error -y %2 -c:a mp2 %1", "mp2"},
    Sample{"audio/x-wav", "wav/test3sMono.wav", nullptr, nullptr},
    Sample{"audio/x-w64", nullptr, "ffmpeg -v error -y %2 -f w64 %1", "w64"},
    Sample{"audio/x-aiff", nullptr, "ffmpeg -v error -y %2 %1", "aiff"},
    Sample{"audio/basic", nullptr, "ffmpeg -v error -y %2 -f au %1", "au"},
    Sample{"audio/ogg", "ogg/complete.oga", nullptr, nullptr},
    Sample{"audio/x-vorbis+ogg", "ogg/explosion1.ogg", nullptr, nullptr},
    Sample{"audio/x-opus+ogg", nullptr, "ffmpeg -v error -y %2 -c:a libopus %1", "opus"},
    Sample{"audio/x-flac+ogg", nullptr, "ffmpeg -v error -y %2 -c:a flac -f ogg %1", "oga"},
    Sample{"audio/flac", nullptr, "ffmpeg -v error -y %2 %1", "flac"},
    Sample{"audio/x-ms-wma", "wma/issue_29.wma", nullptr, nullptr},
    Sample{"application/vnd.ms-asf", nullptr, "ffmpeg -v error -y %2 -c:a wmav2 -f asf %1", "asf"},
};

// ffmpeg input arguments: a two-second 440 Hz sine from lavfi, made stereo.
constexpr const char *Tone = "-f lavfi -i sine=frequency=440:duration=2 -ac 2";

class PlayableType : public ::testing::TestWithParam<Sample> {
  protected:
    // Every instance fails at once if the offline engine did not start.
    void SetUp() override { ASSERT_TRUE(offline.ok); }

    // For mp2 the command becomes "ffmpeg -v error -y -f lavfi -i sine=... -ac 2 -c:a mp2 <quoted
    // dir/sample.mp2>"; a failing command is reported without stopping, and the path is returned
    // anyway, so the loaders then refuse it.
    QString sampleFile(const Sample &s) {
        using testing_support::quoted;
        if (s.corpusFile) return QString::fromStdString(testing_support::corpus(s.corpusFile));
        const auto path = dir.file(std::string("sample.") + s.extension);
        const QString command = QString::fromUtf8(s.command).arg(
            QString::fromStdString(quoted(path)), QString::fromLatin1(Tone));
        EXPECT_TRUE(testing_support::run(command.toStdString())) << command.toStdString();
        return QString::fromStdString(path.string());
    }

    testing_support::TempDir dir;
    testing_support::OfflineEngine offline{32, FSOUND_INIT_ENABLESYSTEMCHANNELFX};
};

// MIDI in a RIFF "RMID" wrapper, made from a corpus file.
QString riffMidi(const testing_support::TempDir &folder) {
    // The wrapper is "RIFF", the body length, then the body: "RMID", "data", the SMF length and
    // the SMF bytes; a 100-byte SMF gives a 112-byte body.
    QFile smf(QString::fromStdString(testing_support::corpus("mid/test-c-major-scale.mid")));
    // Returns an empty path on any failure, which the test asserts against.
    if (!smf.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = smf.readAll();
    // Packs a 32-bit length as four raw bytes of the value in memory.
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const QByteArray body = "RMID" + QByteArray("data") + le32(data.size()) + data;
    const QString path = QString::fromStdString(folder.file("song.rmi").string());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write("RIFF" + le32(body.size()) + body);
    return path;
}

TEST_P(PlayableType, AFileOfItPlays) {
    const Sample &s = GetParam();
    // The RMID sample is built here from a corpus file; every other type goes through sampleFile.
    const QString path = std::string_view(s.type) == "audio/x-rmid" ? riffMidi(dir) : sampleFile(s);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray name = QFile::encodeName(path);
    // As "Load file" does: the module loader first, and a stream only if it refuses the file.
    FMUSIC_MODULE *song = FMUSIC_LoadSong(name.constData());
    FSOUND_STREAM *stream =
        song ? nullptr : FSOUND_Stream_Open(name.constData(), FSOUND_NORMAL, 0, 0);
    ASSERT_TRUE(song || stream) << "neither loader takes " << path.toStdString() << ": error "
                                << FSOUND_GetError();
    // A stream plays on a free channel, and FSOUND_Stream_Play returns that channel, negative on
    // failure.
    ASSERT_TRUE(song ? FMUSIC_PlaySong(song) != 0 : FSOUND_Stream_Play(FSOUND_FREE, stream) >= 0);

    // Three seconds of output at the engine's rate; the samples last about two, so the level over
    // the block must still clear -50 dB with a silent tail.
    const std::vector<float> block = testing_support::render(3 * testing_support::kRate);
    EXPECT_GT(testing_support::decibels(testing_support::rms(block)), -50) << "silent";
}

// Test names come from the type with every non-alphanumeric character turned into an underscore:
// "audio/x-vorbis+ogg" becomes "audio_x_vorbis_ogg".
INSTANTIATE_TEST_SUITE_P(Types, PlayableType, ::testing::ValuesIn(Samples), [](const auto &info) {
    return QString::fromLatin1(info.param.type)
        .replace(QRegularExpression("[^A-Za-z0-9]"), "_")
        .toStdString();
});

// Every type has a sample above, except these module formats of libopenmpt's, of which the
// repository has no file.
TEST(MediaTypes, EveryTypeButAFewModuleFormatsHasASample) {
    // Removes every type that has a sample; what remains must be exactly these three, in the order
    // playableMediaTypes() gives them.
    QStringList untried = playableMediaTypes();
    for (const Sample &s : Samples)
        untried.removeAll(QString::fromLatin1(s.type));
    EXPECT_EQ(untried, (QStringList{"audio/x-stm", "audio/x-mo3", "audio/x-mptm"}));
}

} // namespace
