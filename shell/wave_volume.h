// The program's wave-out volume, exchanged through two 16-bit channel globals.
#pragma once

#include <cstdint>

// Support bits of the last capability query (WAVECAPS_*), zero before the first.
extern uint32_t WaveOutCaps;
// Left in the low 16 bits, right in the high 16 bits, as the system layer exchanges it.
extern uint32_t PackedWaveVolume;
extern uint16_t WaveVolumeLeft;
extern uint16_t WaveVolumeRight;

// Reads the system's wave volume into WaveVolumeLeft/Right; without the volume capability it tells
// the user and leaves both as they were.
void ReadWaveVolume();
// Sets the system's wave volume from WaveVolumeLeft/Right; without the volume capability it tells
// the user.
void WriteWaveVolume();
