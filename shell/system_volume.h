// The system volumes as the player window uses them: the program's own wave-out volume (left and
// right) and the main mixer's master volume control. The real layer goes to the engine's output
// volume (our stream's volume in the sound server) and to ALSA's mixer; tests put a recording
// fake in its place.
#pragma once

#include <cstdint>

using MixerHandle = uintptr_t;

// The parts of a mixer control the player reads.
struct MixerControl {
    uint32_t dwControlID = 0;
    uint32_t dwMinimum = 0;
    uint32_t dwMaximum = 0;
};

constexpr uint32_t WAVECAPS_VOLUME = 0x0004;
constexpr uint32_t WAVECAPS_LRVOLUME = 0x0008;
constexpr uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;

class SystemVolume {
  public:
    virtual ~SystemVolume() = default;

    // Wave-out device (the wave mapper). Results are 0 for success unless stated.
    virtual unsigned waveOutGetNumDevs() = 0;
    // Queries the capabilities; returns their dwSupport bits (0 when the query fails).
    virtual uint32_t waveOutGetDevCaps() = 0;
    // Left in the low 16 bits, right in the high 16 bits.
    virtual int waveOutGetVolume(uint32_t &packed) = 0;
    virtual int waveOutSetVolume(uint32_t packed) = 0;

    // Mixer devices.
    virtual unsigned mixerGetNumDevs() = 0;
    virtual int mixerOpen(MixerHandle &handle, unsigned device) = 0;
    // The destination line that carries the main output; 0 and its id when found.
    virtual int mixerGetLineInfo(uint32_t &lineId) = 0;
    // The line's control of `controlType`; 0 and the control when found.
    virtual int mixerGetLineControls(MixerHandle handle, uint32_t lineId, uint32_t controlType,
                                     MixerControl &control) = 0;
    virtual int mixerGetControlDetails(MixerHandle handle, uint32_t controlId, uint32_t &value) = 0;
    virtual int mixerSetControlDetails(MixerHandle handle, uint32_t controlId, uint32_t value) = 0;
    virtual int mixerClose(MixerHandle handle) = 0;
};

// The process-wide layer: the real one unless a test installed another (not owned).
SystemVolume &systemVolume();
void setSystemVolume(SystemVolume *replacement);
