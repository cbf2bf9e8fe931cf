/*
 * Builds the six effect panels and rebuilds the engine's effect chain on the system channel
 * whenever an On box toggles. OnChange pauses the channel, drops every unit, sets all ids to -1,
 * enables the checked units in a fixed order and resumes unless pauseOutput paused the output. It
 * then calls all six panel handlers so the new units get the current positions, and it records
 * each On flag in the settings image. outputPaused_ is the state that pauseOutput and OnChange
 * share.
 */
#include "effects_rack.h"

#include "effect_ids.h"
#include "fmod.h"
#include "panel_controls.h"
#include "settings_image.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QWidget>

#include <algorithm>
#include <iterator>

EffectsRack::EffectsRack(QWidget *window, QWidget *focusTarget)
    : QObject(window), window_(window), focusTarget_(focusTarget) {
    buildEqualizer();
    buildGargle();
    buildEcho();
    buildFlanger();
    buildChorus();
    buildReverb();
    // Built last, since each On box is placed from its group box's position.
    buildOnBoxes();
}

void EffectsRack::buildOnBoxes() {
    EqOn = makeOnBox(window_, QStringLiteral("EqOn"), EqualizerBox, 96);
    ReverbOn = makeOnBox(window_, QStringLiteral("ReverbOn"), I3DL2ReverbBox, 96);
    ChorusOn = makeOnBox(window_, QStringLiteral("ChorusOn"), ChorusBox, 80);
    FlangerOn = makeOnBox(window_, QStringLiteral("FlangerOn"), FlangerBox, 80);
    EchoOn = makeOnBox(window_, QStringLiteral("EchoOn"), EchoBox, 80);
    GargleOn = makeOnBox(window_, QStringLiteral("GargleOn"), GargleBox, 80);
    // A box changed in code runs the rebuild just as a click does.
    for (QCheckBox *on : {EqOn, ReverbOn, ChorusOn, FlangerOn, EchoOn, GargleOn})
        connect(on, &QCheckBox::toggled, this, [this, on](bool) { OnChange(on); });
}

void EffectsRack::OnChange(QObject *sender) {
    // Units are removed and added only while the system channel is paused.
    FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, -1);
    // Removes all units, so the enables below start from an empty chain.
    FSOUND_FX_Disable(FSOUND_SYSTEMCHANNEL);

    // Ids of units that are not re-enabled below keep -1.
    std::fill(std::begin(EqFxIds), std::end(EqFxIds), -1);
    ChorusFxId = -1;
    FlangerFxId = -1;
    EchoFxId = -1;
    GargleFxId = -1;
    ReverbFxId = -1;

    // The engine runs its units in the order they were enabled; a refused unit stays -1.
    if (ReverbOn->isChecked())
        ReverbFxId = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_I3DL2REVERB);
    if (GargleOn->isChecked())
        GargleFxId = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_GARGLE);
    if (ChorusOn->isChecked())
        ChorusFxId = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_CHORUS);
    if (EchoOn->isChecked()) EchoFxId = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_ECHO);
    if (FlangerOn->isChecked())
        FlangerFxId = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_FLANGER);
    // Ten parametric-EQ units, one per band, enabled last.
    if (EqOn->isChecked()) {
        for (std::int32_t &id : EqFxIds)
            id = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_PARAMEQ);
    }

    if (!outputPaused_) FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 0);

    // The handlers run only after the enables, so they send to the new ids.
    KorusChange(sender);
    EqtbChange(sender);
    EchoChange(sender);
    FlangerChange(sender);
    GargleChange(sender);
    ReverbReverbChange(sender);

    EqSettings.Enabled = EqOn->isChecked() ? 1 : 0;
    GargleSettings.Enabled = GargleOn->isChecked() ? 1 : 0;
    FlangerSettings.Enabled = FlangerOn->isChecked() ? 1 : 0;
    EchoSettings.Enabled = EchoOn->isChecked() ? 1 : 0;
    ChorusSettings.Enabled = ChorusOn->isChecked() ? 1 : 0;
    ReverbSettings.Enabled = ReverbOn->isChecked() ? 1 : 0;

    giveFocus();
}

void EffectsRack::pauseOutput(bool paused) {
    // OnChange reads this to decide whether to resume.
    outputPaused_ = paused;
    FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, paused ? -1 : 0);
}

void EffectsRack::giveFocus() {
    if (focusTarget_) focusTarget_->setFocus();
}
