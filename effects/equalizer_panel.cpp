// The ten-band equaliser panel: one parametric-EQ unit per band, gain slider and bandwidth spin
// box.
#include "effect_ids.h"
#include "effects_rack.h"
#include "equalizer_bands.h"
#include "fmod.h"
#include "panel_controls.h"
#include "settings_image.h"
#include "value_text.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {

constexpr int GainStart = 0;       // tenths of a decibel, -150 .. 150
constexpr int BandwidthStart = 12; // semitones, 1 .. 36
// Slider position over this is decibels: position -35 is sent and shown as -3.5.
constexpr double GainDivisor = 10.0;
// Match EqBandCenters, which holds the values actually sent.
const char *const BandCaptions[10] = {"80 Hz",   "170 Hz",  "310 Hz",   "600 Hz",   "1000 Hz",
                                      "3000 Hz", "6000 Hz", "12000 Hz", "14000 Hz", "16000 Hz"};

// Band 0 sits at 48 and band 9 at 264, below the headings.
int rowTop(int band) {
    return 48 + 24 * band;
}

} // namespace

void EffectsRack::buildEqualizer() {
    EqualizerBox = makeGroupBox(window_, QStringLiteral("EqualizerBox"),
                                QStringLiteral(" Equalizer         "), QRect(8, 0, 313, 305));
    EqGain = makeHeadingLabel(EqualizerBox, QStringLiteral("EqGain"), QPoint(104, 24),
                              QStringLiteral("Gain"));
    EqBandWith = makeHeadingLabel(EqualizerBox, QStringLiteral("EqBandWith"), QPoint(184, 24),
                                  QStringLiteral("BandWith"));
    EqCenterFrek = makeCaptionLabel(EqualizerBox, QStringLiteral("EqCenterFrek"),
                                    QRect(248, 16, 59, 32), QStringLiteral("Center\nFrekvency"));
    // Overrides makeCaptionLabel's right alignment so both lines start at the left.
    EqCenterFrek->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (int band = 0; band < 10; ++band) {
        const QString row = QString::number(band + 1);
        const int top = rowTop(band);
        EqPlbl[band] = makeValueLabel(EqualizerBox, QStringLiteral("EqPlbl") + row,
                                      QRect(8, top, 30, 16), QStringLiteral("0"));
        // The range of -150 to 150 tenths gives -15 to 15 dB.
        Eqtb[band] = makeSlider(EqualizerBox, QStringLiteral("Eqtb") + row, QRect(41, top, 150, 25),
                                -150, 150, GainStart);
        EqSpin[band] = makeSpinBox(EqualizerBox, QStringLiteral("EqSpin") + row,
                                   QRect(192, top, 36, 26), 1, 36, BandwidthStart);
        Eqlbl[band] =
            makeCaptionLabel(EqualizerBox, QStringLiteral("Eqlbl") + row, QRect(240, top, 55, 16),
                             QString::fromLatin1(BandCaptions[band]));
    }
    // A control of the window that straddles the box's bottom edge, which ends at 305.
    btnEqReset = makeResetButton(window_, QStringLiteral("btnEqReset"), QPoint(264, 296));

    // Connected after every control holds its start value, so building runs no handler.
    for (int band = 0; band < 10; ++band) {
        QSlider *slider = Eqtb[band];
        QSpinBox *spin = EqSpin[band];
        connect(slider, &QSlider::valueChanged, this, [this, slider](int) { EqtbChange(slider); });
        connect(spin, &QSpinBox::valueChanged, this, [this, spin](int) { EqtbChange(spin); });
    }
    connect(btnEqReset, &QPushButton::clicked, this, [this] { btnEqResetClick(btnEqReset); });
}

// Whichever control moved, resends all ten bands, refreshes all value labels and records raw
// positions in EqSettings.
void EffectsRack::EqtbChange(QObject *) {
    for (int band = 0; band < 10; ++band) {
        // For example, spin 12 and slider -35 send a bandwidth of 12.0 semitones and a gain of
        // -3.5 dB.
        FSOUND_FX_SetParamEQ(EqFxIds[band], EqBandCenters[band],
                             static_cast<float>(EqSpin[band]->value()),
                             static_cast<float>(Eqtb[band]->value() / GainDivisor));
    }
    for (int band = 0; band < 10; ++band)
        EqPlbl[band]->setText(generalNumberText(Eqtb[band]->value() / GainDivisor));
    for (int band = 0; band < 10; ++band) {
        // Stores raw positions, not decibels: -35 is stored as -35.0.
        EqSettings.Gain[band] = Eqtb[band]->value();
        EqSettings.Bandwidth[band] = EqSpin[band]->value();
    }
    giveFocus();
}

// setValue fires valueChanged only for a control not already at its start, so the handler runs
// once per control that moves, up to twenty times.
void EffectsRack::btnEqResetClick(QObject *) {
    for (QSlider *slider : Eqtb)
        slider->setValue(GainStart);
    for (QSpinBox *spin : EqSpin)
        spin->setValue(BandwidthStart);
    giveFocus();
}
