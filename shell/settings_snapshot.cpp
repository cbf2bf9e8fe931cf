#include "settings_snapshot.h"

#include "frequency_setting.h"
#include "settings_location.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <bit>

static_assert(std::endian::native == std::endian::little,
              "the snapshot is written as the machine holds it");

SettingsSnapshot Snapshot{};

namespace {
QString chosenDirectory;

// A mixer scale can end above 65535 (the sound server's 100 % is 65536): such a position is kept
// at the word's top instead of wrapping round to silence.
uint16_t volumeWord(int position) {
    return static_cast<uint16_t>(std::clamp(position, 0, 65535));
}
} // namespace

void fillSettingsSnapshot(SettingsSnapshot &snapshot, bool backroundChecked, int channelVolume,
                          int waveVolume, int mainVolume) {
    snapshot.Eq = EqSettings;
    snapshot.PlaybackFrequency = FrequencySetting;
    snapshot.Gargle = GargleSettings;
    snapshot.Flanger = FlangerSettings;
    snapshot.Echo = EchoSettings;
    snapshot.Chorus = ChorusSettings;
    snapshot.Reverb = ReverbSettings;
    snapshot.BackroundChecked = backroundChecked ? 1 : 0;
    snapshot.ChannelVolume = volumeWord(channelVolume);
    snapshot.WaveVolume = volumeWord(waveVolume);
    snapshot.MainVolume = volumeWord(mainVolume);
}

QString settingsDirectory() {
    return chosenDirectory.isEmpty() ? snapshotDirectory() : chosenDirectory;
}

void setSettingsDirectory(const QString &directory) {
    chosenDirectory = directory;
}

bool writeSettingsSnapshot(const SettingsSnapshot &snapshot, const QString &directory) {
    // The user's state directory may not exist yet.
    if (!QFileInfo(directory).isDir() && !makePrivateDirectory(directory)) return false;
    // Written beside the old file and renamed over it, so an interrupted or short write never
    // leaves a partial record behind.
    QSaveFile file(QDir(directory).filePath(QString::fromLatin1(SettingsFileName)));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const auto *bytes = reinterpret_cast<const char *>(&snapshot);
    // The record is only buffered by write(); a short write shows at the flush, which commit()
    // would not notice, so it is checked here before the file replaces the old one.
    if (file.write(bytes, sizeof snapshot) != static_cast<qint64>(sizeof snapshot) ||
        !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
