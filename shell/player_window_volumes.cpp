// The player window's activation and its two system-volume sliders: "Wave volume" follows the
// program's wave-out volume, "Main volume" the mixer's master volume. Both are brought in line
// with the system at every activation.
#include "player_window.h"
#include "system_volume.h"
#include "wave_volume.h"

#include <QSlider>

#include <algorithm>
#include <climits>

namespace {
// A record that no line-controls query has filled: nothing to write to.
bool found(const MixerControl &control) {
    return control.dwControlID != 0 || control.dwMinimum != 0 || control.dwMaximum != 0;
}

int sliderPosition(uint32_t value) {
    return static_cast<int>(std::min<uint32_t>(value, INT_MAX));
}
} // namespace

void TForm1::FormActivate(QObject *sender) {
    OnChange(sender);
    SystemVolume &system = systemVolume();
    if (system.mixerGetNumDevs() > 0) {
        // One open handle at a time: the one of the last activation is given back first.
        if (MixerHandle != 0) system.mixerClose(MixerHandle);
        MixerHandle = 0;
        if (system.mixerOpen(MixerHandle, 0) == 0) InitMasterVolume();
    }
    ReadWaveVolume();
    // Summed in 32 bits: two full channels do not overflow.
    const uint32_t average = (uint32_t{WaveVolumeLeft} + uint32_t{WaveVolumeRight}) / 2;
    trkWave->setValue(static_cast<int>(average));
}

void TForm1::InitMasterVolume() {
    SystemVolume &system = systemVolume();
    if (system.waveOutGetNumDevs() == 0) return;
    uint32_t lineId = 0;
    if (system.mixerGetLineInfo(lineId) != 0) return;
    MixerControl control;
    if (system.mixerGetLineControls(MixerHandle, lineId, MIXERCONTROL_CONTROLTYPE_VOLUME,
                                    control) != 0)
        return;
    MasterVolumeControl = control;
    // A position outside the new range moves to the nearer bound, and that move is written to
    // the control before the value is read back.
    trkMain->setMinimum(sliderPosition(MasterVolumeControl.dwMinimum));
    trkMain->setMaximum(sliderPosition(MasterVolumeControl.dwMaximum));
    ReadMasterVolume();
}

void TForm1::ReadMasterVolume() {
    uint32_t value = 0;
    if (systemVolume().mixerGetControlDetails(MixerHandle, MasterVolumeControl.dwControlID,
                                              value) != 0)
        return;
    trkMain->setValue(sliderPosition(value));
}

void TForm1::trkMainChange(QObject *) {
    SystemVolume &system = systemVolume();
    // Without a master control the slider has nothing to drive.
    if (system.waveOutGetNumDevs() != 0 && found(MasterVolumeControl)) {
        system.mixerSetControlDetails(MixerHandle, MasterVolumeControl.dwControlID,
                                      static_cast<uint32_t>(trkMain->value()));
    }
    focusSpectrumPanel();
}

void TForm1::trkWaveChange(QObject *) {
    const auto position = static_cast<uint16_t>(trkWave->value() & 0xFFFF);
    WaveVolumeLeft = position;
    WaveVolumeRight = position;
    WriteWaveVolume();
    focusSpectrumPanel();
}
