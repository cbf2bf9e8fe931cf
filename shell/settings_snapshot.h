// The settings snapshot: the state of every control, 488 bytes, written as the whole content of
// "Velmorinth.last" when the player window closes: beside the executable, or in the user's state
// directory when the executable's is not writable (settings_location.h). Never read back.
#pragma once

#include "settings_image.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct SettingsSnapshot {
    EqSection Eq;
    int32_t PlaybackFrequency;
    uint8_t Padding1[4];
    GargleSection Gargle;
    FlangerSection Flanger;
    EchoSection Echo;
    ChorusSection Chorus;
    ReverbSection Reverb;
    uint8_t BackroundChecked;
    uint8_t Padding2;
    uint16_t ChannelVolume;
    uint16_t WaveVolume;
    uint16_t MainVolume;
};

// The record is written byte for byte: the layout is the file format (little-endian machines).
static_assert(std::is_standard_layout_v<SettingsSnapshot>);
static_assert(std::is_trivially_copyable_v<SettingsSnapshot>);
static_assert(sizeof(SettingsSnapshot) == 488);
static_assert(offsetof(SettingsSnapshot, Eq) == 0);
static_assert(offsetof(SettingsSnapshot, PlaybackFrequency) == 168);
static_assert(offsetof(SettingsSnapshot, Padding1) == 172);
static_assert(offsetof(SettingsSnapshot, Gargle) == 176);
static_assert(offsetof(SettingsSnapshot, Flanger) == 200);
static_assert(offsetof(SettingsSnapshot, Echo) == 264);
static_assert(offsetof(SettingsSnapshot, Chorus) == 312);
static_assert(offsetof(SettingsSnapshot, Reverb) == 376);
static_assert(offsetof(SettingsSnapshot, BackroundChecked) == 480);
static_assert(offsetof(SettingsSnapshot, Padding2) == 481);
static_assert(offsetof(SettingsSnapshot, ChannelVolume) == 482);
static_assert(offsetof(SettingsSnapshot, WaveVolume) == 484);
static_assert(offsetof(SettingsSnapshot, MainVolume) == 486);

// Filled by the player window's close handler; zero at start.
extern SettingsSnapshot Snapshot;

constexpr const char *SettingsFileName = "Velmorinth.last";

// Copies the settings image into `snapshot` and sets the check box and the three volume words
// (each slider position, kept within 0 .. 65535). Padding is left as it is.
void fillSettingsSnapshot(SettingsSnapshot &snapshot, bool backroundChecked, int channelVolume,
                          int waveVolume, int mainVolume);

// Where the file goes (settings_location.h) unless a test chose a directory.
QString settingsDirectory();
void setSettingsDirectory(const QString &directory); // empty: back to the usual choice

// Replaces the file in `directory` with the record. The old file is replaced only by a complete
// new one; on any failure it stays as it was. No message either way.
bool writeSettingsSnapshot(const SettingsSnapshot &snapshot, const QString &directory);
