// A system-volume layer that answers from a script and logs every call, in order, as
// "name(arg, arg)" with numbers in decimal (packed volumes in hex, e.g. 0x60006000).
// Writes change the scripted state, so a later read sees them as a real system would.
#pragma once

#include "system_volume.h"

#include <string>
#include <vector>

namespace testing_support {

class RecordingSystemVolume : public SystemVolume {
  public:
    // The scripted system.
    unsigned waveDevices = 1;
    uint32_t waveCaps = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    uint32_t packedWaveVolume = 0xFFFFFFFF;
    unsigned mixerDevices = 1;
    int openResult = 0;
    int lineInfoResult = 0;
    uint32_t lineId = 0xFFFF0000;
    int lineControlsResult = 0;
    MixerControl masterControl{7, 0, 65535};
    int controlDetailsResult = 0;
    uint32_t masterValue = 32768;

    std::vector<std::string> calls;
    void clearCalls() { calls.clear(); }
    // Calls whose text starts with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string &prefix) const;
    // Handles opened and not closed yet.
    std::vector<MixerHandle> openHandles;

    unsigned waveOutGetNumDevs() override;
    uint32_t waveOutGetDevCaps() override;
    int waveOutGetVolume(uint32_t &packed) override;
    int waveOutSetVolume(uint32_t packed) override;
    unsigned mixerGetNumDevs() override;
    int mixerOpen(MixerHandle &handle, unsigned device) override;
    int mixerGetLineInfo(uint32_t &id) override;
    int mixerGetLineControls(MixerHandle handle, uint32_t id, uint32_t controlType,
                             MixerControl &control) override;
    int mixerGetControlDetails(MixerHandle handle, uint32_t controlId, uint32_t &value) override;
    int mixerSetControlDetails(MixerHandle handle, uint32_t controlId, uint32_t value) override;
    int mixerClose(MixerHandle handle) override;

  private:
    void log(const std::string &name, std::initializer_list<std::string> args);
    MixerHandle nextHandle_ = 1;
};

// Installs a recording layer for the scope's lifetime.
class RecordingSystemVolumeScope {
  public:
    RecordingSystemVolumeScope() { setSystemVolume(&fake); }
    ~RecordingSystemVolumeScope() { setSystemVolume(nullptr); }
    RecordingSystemVolume fake;
};

} // namespace testing_support
