// The real system volumes. "Wave volume" is the engine's output volume: on a sound server the
// volume of this program's stream there (its per-application volume, which the desktop's controls
// share), with the SDL fallback the engine's own output gain. The mixer is ALSA's "default"
// device, which reaches the sound server through the pulse plugin where the system routes it so.
#include "alsa_mixer.h"
#include "fmod.h"
#include "system_volume.h"

#include <map>
#include <memory>

namespace {

constexpr const char *kMixerDevice = "default";
// The one line the layer offers: the main output of mixer device 0.
constexpr uint32_t kMainOutputLine = 1;
// The one control of that line: its master playback volume.
constexpr uint32_t kMasterVolumeControl = 1;

// The output in use answers for its volume: the engine's gain always, a sound server when it
// answers within the engine's bounded wait. A server that is gone or hangs leaves the program
// without a volume to read or set.
bool engineHasOutput() {
    unsigned short left = 0;
    unsigned short right = 0;
    return FSOUND_GetOutputVolume(&left, &right) != 0;
}

class AlsaSystemVolume final : public SystemVolume {
  public:
    unsigned waveOutGetNumDevs() override { return engineHasOutput() ? 1 : 0; }

    uint32_t waveOutGetDevCaps() override {
        return engineHasOutput() ? WAVECAPS_VOLUME | WAVECAPS_LRVOLUME : 0;
    }

    int waveOutGetVolume(uint32_t &packed) override {
        unsigned short left = 0;
        unsigned short right = 0;
        if (!FSOUND_GetOutputVolume(&left, &right)) return 1;
        packed = left | static_cast<uint32_t>(right) << 16;
        return 0;
    }

    int waveOutSetVolume(uint32_t packed) override {
        const auto left = static_cast<unsigned short>(packed & 0xFFFF);
        const auto right = static_cast<unsigned short>(packed >> 16);
        return FSOUND_SetOutputVolume(left, right) ? 0 : 1;
    }

    unsigned mixerGetNumDevs() override {
        if (!open_.empty()) return 1;
        return AlsaMixer::open(kMixerDevice) ? 1 : 0;
    }

    int mixerOpen(MixerHandle &handle, unsigned device) override {
        if (device != 0) return 1;
        auto mixer = AlsaMixer::open(kMixerDevice);
        if (!mixer) return 1;
        handle = nextHandle_++;
        open_[handle] = std::move(mixer);
        return 0;
    }

    int mixerGetLineInfo(uint32_t &lineId) override {
        // The question is about mixer device 0: a handle of it that is open already answers it
        // without another connection to the sound server.
        std::unique_ptr<AlsaMixer> probe;
        AlsaMixer *mixer = open_.empty() ? nullptr : open_.rbegin()->second.get();
        if (!mixer) {
            probe = AlsaMixer::open(kMixerDevice);
            mixer = probe.get();
        }
        if (!mixer || !mixer->hasMasterVolume()) return 1;
        lineId = kMainOutputLine;
        return 0;
    }

    int mixerGetLineControls(MixerHandle handle, uint32_t lineId, uint32_t controlType,
                             MixerControl &control) override {
        AlsaMixer *mixer = find(handle);
        if (!mixer || !mixer->hasMasterVolume()) return 1;
        if (lineId != kMainOutputLine || controlType != MIXERCONTROL_CONTROLTYPE_VOLUME) return 1;
        control.dwControlID = kMasterVolumeControl;
        control.dwMinimum = mixer->minimum();
        control.dwMaximum = mixer->maximum();
        return 0;
    }

    int mixerGetControlDetails(MixerHandle handle, uint32_t controlId, uint32_t &value) override {
        AlsaMixer *mixer = find(handle);
        if (!mixer || controlId != kMasterVolumeControl) return 1;
        const auto volume = mixer->volume();
        if (!volume) return 1;
        value = *volume;
        return 0;
    }

    int mixerSetControlDetails(MixerHandle handle, uint32_t controlId, uint32_t value) override {
        AlsaMixer *mixer = find(handle);
        if (!mixer || controlId != kMasterVolumeControl) return 1;
        return mixer->setVolume(value) ? 0 : 1;
    }

    int mixerClose(MixerHandle handle) override { return open_.erase(handle) ? 0 : 1; }

  private:
    AlsaMixer *find(MixerHandle handle) {
        const auto it = open_.find(handle);
        return it == open_.end() ? nullptr : it->second.get();
    }

    // Handles are small numbers, never 0, never reused within a run.
    MixerHandle nextHandle_ = 1;
    std::map<MixerHandle, std::unique_ptr<AlsaMixer>> open_;
};

SystemVolume *installed = nullptr;

} // namespace

SystemVolume &systemVolume() {
    static AlsaSystemVolume real;
    return installed ? *installed : real;
}

void setSystemVolume(SystemVolume *replacement) {
    installed = replacement;
}
