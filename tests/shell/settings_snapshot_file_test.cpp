// The snapshot record and its file: layout of the copied sections and volume words, and a
// replacement that never leaves a partial file.
#include "frequency_setting.h"
#include "settings_snapshot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

QByteArray bytesOf(const SettingsSnapshot &snapshot) {
    // The record's raw in-memory bytes. The file tests compare the written file against these, so
    // the file must be exactly the record's image.
    return QByteArray(reinterpret_cast<const char *>(&snapshot), sizeof snapshot);
}

double doubleAt(const QByteArray &bytes, int offset) {
    double value = 0;
    std::memcpy(&value, bytes.constData() + offset, 8);
    return value;
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class SettingsSnapshotFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The settings blocks and FrequencySetting are globals that fillSettingsSnapshot copies
        // from. Clearing them before and after each test keeps values from leaking between tests.
        resetImage();
    }
    void TearDown() override { resetImage(); }
    static void resetImage() {
        EqSettings = {};
        GargleSettings = {};
        FlangerSettings = {};
        EchoSettings = {};
        ChorusSettings = {};
        ReverbSettings = {};
        FrequencySetting = 0;
    }
    QString filePath() const { return dir.filePath(QString::fromLatin1(SettingsFileName)); }

    QTemporaryDir dir;
};

TEST_F(SettingsSnapshotFile, SectionsLandAtTheirOffsetsInFileOrder) {
    EqSettings.Enabled = 1;
    EqSettings.Gain[0] = -150;
    EqSettings.Bandwidth[9] = 36;
    FrequencySetting = 132300;
    GargleSettings.RateHz = 1000;
    FlangerSettings.Phase = 4;
    EchoSettings.LeftDelay = 333;
    ChorusSettings.Depth = 250;
    ReverbSettings.Reflections = -2602;
    ReverbSettings.HFReference = 5000;
    SettingsSnapshot snapshot{};
    // The last three arguments become the volume words at the end of the record.
    fillSettingsSnapshot(snapshot, true, 128, 65535, 200);
    const QByteArray b = bytesOf(snapshot);

    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(doubleAt(b, 8), -150.0);
    EXPECT_EQ(doubleAt(b, 160), 36.0);
    // The frequency is four little-endian bytes at offset 168, just after the equaliser block.
    EXPECT_EQ(b.mid(168, 4), QByteArray::fromHex("cc040200")); // 132300
    EXPECT_EQ(doubleAt(b, 184), 1000.0);
    EXPECT_EQ(doubleAt(b, 256), 4.0);
    EXPECT_EQ(doubleAt(b, 288), 333.0);
    EXPECT_EQ(doubleAt(b, 328), 250.0);
    EXPECT_EQ(b.mid(424, 8), QByteArray::fromHex("000000000054a4c0")); // -2602.0
    EXPECT_EQ(doubleAt(b, 472), 5000.0);
    // Offset 480 holds the background flag, 481 is a gap, and the volume words fill 482 to 487. So
    // the record ends at 488.
    EXPECT_EQ(b[480], 1);
    EXPECT_EQ(b.mid(482, 6), QByteArray::fromHex("8000ffffc800"));
}

TEST_F(SettingsSnapshotFile, VolumeWordsAreUnsignedAndStopAtTheirTop) {
    SettingsSnapshot snapshot{};
    // The sound server's full volume is 65536 on the main volume's scale: it must not wrap to 0.
    fillSettingsSnapshot(snapshot, false, 255, 65535, 65536);
    EXPECT_EQ(snapshot.BackroundChecked, 0);
    EXPECT_EQ(snapshot.ChannelVolume, 255);
    EXPECT_EQ(snapshot.WaveVolume, 65535);
    EXPECT_EQ(snapshot.MainVolume, 65535);
}

TEST_F(SettingsSnapshotFile, ReplacesALongerOrShorterFileWithExactly488Bytes) {
    SettingsSnapshot snapshot{};
    fillSettingsSnapshot(snapshot, true, 128, 1000, 128);
    // Old files that are empty, shorter and longer than the record must all end up exactly the
    // record's 488 bytes, with no tail left over.
    for (const int oldSize : {0, 100, 5000}) {
        SCOPED_TRACE(oldSize);
        {
            QFile old(filePath());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(oldSize, '\xAB'));
        }
        EXPECT_TRUE(writeSettingsSnapshot(snapshot, dir.path()));
        EXPECT_EQ(readFile(filePath()), bytesOf(snapshot));
    }
    // Besides the snapshot, no other file, temporary or not, may remain in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{SettingsFileName});
}

TEST_F(SettingsSnapshotFile, AnUnwritableDirectoryLeavesNoFile) {
    // A directory below a regular file cannot exist, whoever runs the test.
    const QString blocker = dir.filePath("not-a-directory");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString target = blocker + "/bin";
    SettingsSnapshot snapshot{};
    EXPECT_FALSE(writeSettingsSnapshot(snapshot, target));
    EXPECT_FALSE(QFile::exists(target + "/" + SettingsFileName));
}

// Restores the file size limit and the signal it raises.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // test process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores both the limit and the handler, so later tests write without a cap.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(SettingsSnapshotFile, AShortWriteKeepsTheOldFileWhole) {
    const QByteArray old(488, '\x5A');
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    SettingsSnapshot snapshot{};
    fillSettingsSnapshot(snapshot, true, 1, 2, 3);
    {
        const FileSizeLimit limit(100); // the write stops after 100 bytes
        // With only 100 of 488 bytes allowed, the write must report failure.
        EXPECT_FALSE(writeSettingsSnapshot(snapshot, dir.path()));
    }
    // The old 488 bytes must still be there unchanged, and no partial or temporary file may be
    // left beside them.
    EXPECT_EQ(readFile(filePath()), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{SettingsFileName});
}

} // namespace
