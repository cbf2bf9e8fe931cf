// Closing the player window: every panel records its controls once more, the settings snapshot is
// written, and the background window (the main window) closes, which ends the run.
#include "background_window.h"
#include "effects_rack.h"
#include "player_window.h"
#include "settings_snapshot.h"
#include "system_volume.h"

#include <QCheckBox>
#include <QSlider>

void TForm1::FormClose(QObject *) {
    SystemVolume &system = systemVolume();
    if (system.mixerGetNumDevs() > 0) {
        system.mixerClose(MixerHandle);
        MixerHandle = 0;
    }

    OnChange(nullptr);
    if (Rack) Rack->EqtbChange(nullptr);
    FrequencyChange(nullptr);
    if (Rack) {
        Rack->GargleChange(nullptr);
        Rack->FlangerChange(nullptr);
        Rack->EchoChange(nullptr);
        Rack->KorusChange(nullptr);
        Rack->ReverbReverbChange(nullptr);
    }

    fillSettingsSnapshot(Snapshot, Backround->isChecked(), trkVolume->value(), trkWave->value(),
                         trkMain->value());
    // A file that cannot be written is no reason to keep the program from ending.
    writeSettingsSnapshot(Snapshot, settingsDirectory());

    if (Form2) Form2->close();
}
