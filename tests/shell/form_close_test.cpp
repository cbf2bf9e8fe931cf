// Closing the player window: the mixer is given back, every panel records its controls, the
// 488-byte snapshot replaces "Velmorinth.last" and the background window closes.
#include "effects_rack.h"
#include "player_window_fixture.h"
#include "settings_snapshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The file of a run in which no control was touched, built from the documented values alone.
QByteArray untouchedRunFile() {
    // Zero-filled, so every byte not set below must also be written as zero. Numbers go in native
    // byte order: doubles are 8 bytes and the int32 is 4 bytes.
    QByteArray bytes(488, '\0');
    auto put = [&](int offset, double value) { std::memcpy(bytes.data() + offset, &value, 8); };
    // Offsets 8 to 80 hold ten 0.0 values, and offsets 88 to 160 hold ten 12.0 values.
    for (int k = 0; k < 10; ++k) {
        put(8 + 8 * k, 0.0);
        put(88 + 8 * k, 12.0);
    }
    const int32_t frequency = 100;
    std::memcpy(bytes.data() + 168, &frequency, 4);
    put(184, 1.0); // gargle rate
    put(192, 0.0);
    for (const int section : {200, 312}) { // flanger, chorus
        put(section + 16, 250.0);          // depth
        put(section + 40, 1.0);            // waveform
        put(section + 56, 2.0);            // phase
    }
    put(288, 333.0); // echo left delay
    put(296, 333.0); // echo right delay
    // Twelve doubles from offset 384 to 472 fill the bytes up to 479, just before the switch byte
    // at 480.
    const double reverb[] = {-1000, 0, 0, 149, 830, -2602, 7, 200, 11, 1000, 1000, 5000};
    for (int k = 0; k < 12; ++k)
        put(384 + 8 * k, reverb[k]);
    bytes[480] = 1;         // Backround checked
    // Bytes 482 to 487 hold three 16-bit values, low byte first, so 128 here with 483 left at zero
    // reads as 128.
    bytes[482] = char(128); // channel volume
    bytes[484] = char(128); // wave volume, design position
    bytes[486] = char(128); // main volume, design position
    return bytes;
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class FormClose : public PlayerWindowFixture {
  protected:
    // The settings directory is pointed at the temporary one, and Snapshot is cleared, before the
    // player starts. Message boxes shown at startup are forgotten, so only those raised by closing
    // count.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setSettingsDirectory(dir.path());
        Snapshot = {};
        PlayerWindowFixture::SetUp();
        ASSERT_EQ(startup, StartupResult::Ok);
        boxes.shown.clear();
    }
    void TearDown() override { setSettingsDirectory({}); }
    QString filePath() const { return dir.filePath(QString::fromLatin1(SettingsFileName)); }
    // Calls the close handler directly, without a window close event.
    void closePlayer() { form1->FormClose(form1.get()); }

    QTemporaryDir dir;
    testing_support::RecordingSystemVolume &system = systemVolumeScope.fake;
};

TEST_F(FormClose, AnUntouchedRunWritesTheDesignValues) {
    closePlayer();
    EXPECT_EQ(readFile(filePath()), untouchedRunFile());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FormClose, AfterAnActivationTheSlidersAsTheSystemSetThemAreRecorded) {
    // The fake system reports these values, and activation copies them into the sliders: all ones
    // gives 65535 for the wave volume, and 40000 is inside the control's 0 to 65535 range.
    system.packedWaveVolume = 0xFFFF'FFFF;
    system.masterControl = {7, 0, 65535};
    system.masterValue = 40000;
    form1->FormActivate(form1.get());
    form1->Backround->click();
    form1->trkVolume->setValue(200);
    // Offset 424 is 384 + 8 × 5, the sixth reverb value, whose untouched value is -2602.
    form1->Rack->ReverbReflections->setValue(-9999);
    closePlayer();

    const QByteArray file = readFile(filePath());
    ASSERT_EQ(file.size(), 488);
    EXPECT_EQ(file[480], 0);
    // Little-endian pairs: c8 00 is 200, ff ff is 65535, and 40 9c is 0x9c40 = 40000.
    EXPECT_EQ(file.mid(482, 6), QByteArray::fromHex("c800ffff409c")); // 200, 65535, 40000
    double reflections = 0;
    std::memcpy(&reflections, file.constData() + 424, 8);
    EXPECT_EQ(reflections, -9999.0);
}

TEST_F(FormClose, GivesTheMixerBackAndClosesTheBackgroundWindow) {
    form2->show();
    form1->FormActivate(form1.get());
    // Activation opens exactly one mixer handle, and closing must give that handle back.
    ASSERT_EQ(system.openHandles.size(), 1u);
    closePlayer();
    EXPECT_TRUE(system.openHandles.empty());
    EXPECT_FALSE(form2->isVisible());
}

TEST_F(FormClose, WithoutAMixerDeviceNothingIsClosed) {
    // With no mixer device there is no handle to close, yet the snapshot is still written in full.
    system.mixerDevices = 0;
    closePlayer();
    EXPECT_TRUE(system.callsStartingWith("mixerClose").empty());
    EXPECT_EQ(readFile(filePath()).size(), 488);
}

TEST_F(FormClose, ReplacesAnOldFileWhateverItsSize) {
    {
        QFile old(filePath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old 5000-byte file must end as exactly 488 bytes, and no other file may be left
        // beside it.
        old.write(QByteArray(5000, '\x11'));
    }
    closePlayer();
    EXPECT_EQ(readFile(filePath()), untouchedRunFile());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{SettingsFileName});
}

TEST_F(FormClose, AnUnwritableDirectoryWritesNothingSaysNothingAndStillEnds) {
    // A regular file used as a parent directory makes the settings path impossible to create, so
    // the write fails.
    const QString blocker = dir.filePath("regular-file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    setSettingsDirectory(blocker + "/bin");
    form2->show();
    closePlayer();
    EXPECT_FALSE(QFile::exists(blocker + "/bin/" + SettingsFileName));
    // The failure raises no message box, and the background window still closes.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(form2->isVisible());
}

TEST_F(FormClose, ClosingTheBackgroundWindowDirectlyWritesNoFile) {
    form2->show();
    form1->show();
    // Inside the running event loop, as in the program, where the run's end is processed.
    QTimer::singleShot(0, form2.get(), [&] { form2->close(); });
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Closing only the background window ends the run without the player window's close handler,
    // so neither the snapshot nor mixerClose happens.
    EXPECT_FALSE(QFile::exists(filePath()));
    EXPECT_TRUE(system.callsStartingWith("mixerClose").empty()) << "the close handler ran";
}

TEST_F(FormClose, TheUserClosingThePlayerWindowRunsTheHandler) {
    form2->show();
    form1->show();
    // A real close() delivers the close event, which reaches the same handler: the file is written
    // and the background window hides.
    form1->close();
    EXPECT_EQ(readFile(filePath()).size(), 488);
    EXPECT_FALSE(form2->isVisible());
}

} // namespace
