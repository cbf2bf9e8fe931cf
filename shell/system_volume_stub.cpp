// Placeholder until the ALSA layer lands: no devices.
#include "system_volume.h"

namespace {
// Answers every query as absent: device counts and capability bits are zero, and each call
// returning int gives 1, the failure code, so neither the wave volume nor the mixer is found.
class NoSystemVolume final : public SystemVolume {
  public:
    unsigned waveOutGetNumDevs() override { return 0; }
    uint32_t waveOutGetDevCaps() override { return 0; }
    int waveOutGetVolume(uint32_t &) override { return 1; }
    int waveOutSetVolume(uint32_t) override { return 1; }
    unsigned mixerGetNumDevs() override { return 0; }
    int mixerOpen(MixerHandle &, unsigned) override { return 1; }
    int mixerGetLineInfo(uint32_t &) override { return 1; }
    int mixerGetLineControls(MixerHandle, uint32_t, uint32_t, MixerControl &) override { return 1; }
    int mixerGetControlDetails(MixerHandle, uint32_t, uint32_t &) override { return 1; }
    int mixerSetControlDetails(MixerHandle, uint32_t, uint32_t) override { return 1; }
    int mixerClose(MixerHandle) override { return 1; }
};
// A test's replacement, not owned; null selects the placeholder.
SystemVolume *installed = nullptr;
} // namespace

// The placeholder is a function-local static, built on first use.
SystemVolume &systemVolume() {
    static NoSystemVolume none;
    return installed ? *installed : none;
}
void setSystemVolume(SystemVolume *replacement) { installed = replacement; }
