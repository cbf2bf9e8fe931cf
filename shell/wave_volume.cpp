/*
 * Moves the program's wave-out volume between the system layer and the two 16-bit channel globals.
 * Each read or write first refreshes WaveOutCaps. Without the volume bit, the user gets a message
 * box and nothing else happens.
 */
#include "wave_volume.h"

#include "message_box.h"
#include "system_volume.h"

#include <QGuiApplication>

uint32_t WaveOutCaps = 0;
uint32_t PackedWaveVolume = 0;
uint16_t WaveVolumeLeft = 0;
uint16_t WaveVolumeRight = 0;

namespace {
// A failed query leaves the flags of the last successful one in force.
void queryCaps() {
    // Zero is what a failed query returns, so the previous bits stay in force.
    if (const uint32_t support = systemVolume().waveOutGetDevCaps()) WaveOutCaps = support;
}

bool canChangeVolume() {
    return (WaveOutCaps & WAVECAPS_VOLUME) != 0;
}

void tellUser(const char *text) {
    messageBoxes().show(QString::fromUtf8(text), QGuiApplication::applicationDisplayName(),
                        MessageBoxes::Icon::None);
}
} // namespace

void ReadWaveVolume() {
    queryCaps();
    if (!canChangeVolume()) {
        tellUser("Nem lehet a hangerőt lekérdezni !");
        return;
    }
    // The result code is not checked; the split below uses whatever PackedWaveVolume holds
    // afterwards.
    systemVolume().waveOutGetVolume(PackedWaveVolume);
    WaveVolumeLeft = static_cast<uint16_t>(PackedWaveVolume & 0xFFFF);
    WaveVolumeRight = static_cast<uint16_t>(PackedWaveVolume >> 16);
}

void WriteWaveVolume() {
    queryCaps();
    if (!canChangeVolume()) {
        tellUser("Nem lehet a hangerőt beállítani !");
        return;
    }
    // Left 0x1000 and right 0x2000 pack to 0x20001000.
    PackedWaveVolume = WaveVolumeLeft + static_cast<uint32_t>(WaveVolumeRight) * 65536u;
    systemVolume().waveOutSetVolume(PackedWaveVolume);
}
