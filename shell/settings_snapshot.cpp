#include "settings_snapshot.h"

#include "frequency_setting.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <bit>

static_assert(std::endian::native == std::endian::little,
              "the snapshot is written as the machine holds it");

SettingsSnapshot Snapshot{};

namespace {
QString chosenDirectory;
}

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
    snapshot.ChannelVolume = static_cast<uint16_t>(channelVolume & 0xFFFF);
    snapshot.WaveVolume = static_cast<uint16_t>(waveVolume & 0xFFFF);
    snapshot.MainVolume = static_cast<uint16_t>(mainVolume & 0xFFFF);
}

QString settingsDirectory() {
    return chosenDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : chosenDirectory;
}

void setSettingsDirectory(const QString &directory) {
    chosenDirectory = directory;
}

bool writeSettingsSnapshot(const SettingsSnapshot &snapshot, const QString &directory) {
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
