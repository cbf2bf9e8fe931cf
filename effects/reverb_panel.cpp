// The I3DL2 reverb panel: twelve sliders in two columns of six.
#include "effect_ids.h"
#include "effects_rack.h"
#include "fmod.h"
#include "panel_controls.h"
#include "settings_image.h"
#include "value_text.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// Describes one row: slider object name, caption, range, start position, divisor and the value
// label's first text.
struct ReverbRow {
    const char *slider;
    const char *caption;
    int minimum;
    int maximum;
    int start;
    // Position over divisor is what the label shows (and, for float rows, what is sent).
    double divisor;
    // The value label's text before the handler first runs: start over divisor, written with a
    // decimal comma, so 149 over 100 is "1,49".
    const char *designValue;
};

// In the order the parameters are sent, labelled, recorded and reset.
constexpr ReverbRow Rows[12] = {
    {"ReverbRoom", "Room", -9999, 0, -1000, 1, "-1000"},
    {"ReverbRoomHf", "RoomHF", -9999, 0, 0, 1, "0"},
    {"ReverbRoomRolloffFactor", "RoomRolloffFactor", 0, 100, 0, 10, "0"},
    {"ReverbDecayTime", "DecayTime", 10, 2000, 149, 100, "1,49"},
    {"ReverbDecayHFRatio", "DecayHFRatio", 100, 2000, 830, 1000, "0,83"},
    {"ReverbReflections", "Reflections", -9999, 1000, -2602, 1, "-2602"},
    {"ReverbReflectionsDelay", "ReflectionsDelay", 0, 300, 7, 1000, "0,007"},
    {"ReverbReverb", "Reverb", -9999, 2000, 200, 1, "200"},
    {"ReverbReverbDelay", "ReverbDelay", 0, 100, 11, 1000, "0,011"},
    {"ReverbDiffusion", "Diffusion", 0, 1000, 1000, 10, "100,0"},
    {"ReverbDensity", "Density", 0, 1000, 1000, 10, "100,0"},
    {"ReverbHFReference", "HFReference", 20, 20000, 5000, 1, "5000"},
};
// Rows 0 to 5 fill the left column and rows 6 to 11 fill the right.
constexpr int RowsPerColumn = 6;

// The value sent for a slider; `row` must be that slider's index in Rows, so DecayTime at 149 with
// row 3 gives 1.49.
float scaled(const QSlider *slider, int row) {
    return static_cast<float>(slider->value() / Rows[row].divisor);
}

} // namespace

void EffectsRack::buildReverb() {
    I3DL2ReverbBox =
        makeGroupBox(window_, QStringLiteral("I3DL2ReverbBox"),
                     QStringLiteral(" I3DL2Reverb          "), QRect(8, 312, 633, 177));
    // Fills reverbRows_, which the handler and Reset also walk.
    QSlider *(&sliders)[12] = reverbRows_;
    for (int row = 0; row < 12; ++row) {
        const ReverbRow &rowDef = Rows[row];
        const QString number = QString::number(row + 1);
        const bool left = row < RowsPerColumn;
        // The columns share tops: rows 0 and 6 sit at 24, rows 5 and 11 at 144.
        const int top = 24 + 24 * (row % RowsPerColumn);
        const int labelX = left ? 6 : 326;
        // Wider for HFReference, whose values reach 20000.
        const int labelWidth = row == 11 ? 35 : 32;
        const int captionRight = left ? 296 : 616;

        ReverbPlbl[row] = makeValueLabel(I3DL2ReverbBox, QStringLiteral("ReverbPlbl") + number,
                                         QRect(labelX, top, labelWidth, 16),
                                         QString::fromLatin1(rowDef.designValue));
        QLabel *caption = makeHeadingLabel(I3DL2ReverbBox, QStringLiteral("Reverblbl") + number,
                                           QPoint(0, top), QString::fromLatin1(rowDef.caption));
        caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // Puts the right edge on captionRight; a 60-pixel caption in the left column lands at x
        // 236.
        caption->move(captionRight - caption->width(), top);
        Reverblbl[row] = caption;

        // The right column's sliders belong to the window and lie over the box.
        QWidget *parent = left ? static_cast<QWidget *>(I3DL2ReverbBox) : window_;
        const QRect place =
            left ? QRect(40, top, 150, 25) : QRect(368, 336 + 24 * (row - RowsPerColumn), 150, 25);
        sliders[row] = makeSlider(parent, QString::fromLatin1(rowDef.slider), place, rowDef.minimum,
                                  rowDef.maximum, rowDef.start);
        // Raised above the group box it lies over.
        if (!left) sliders[row]->raise();
    }
    ReverbRoom = sliders[0];
    ReverbRoomHf = sliders[1];
    ReverbRoomRolloffFactor = sliders[2];
    ReverbDecayTime = sliders[3];
    ReverbDecayHFRatio = sliders[4];
    ReverbReflections = sliders[5];
    ReverbReflectionsDelay = sliders[6];
    ReverbReverb = sliders[7];
    ReverbReverbDelay = sliders[8];
    ReverbDiffusion = sliders[9];
    ReverbDensity = sliders[10];
    ReverbHFReference = sliders[11];
    btnReverbReset = makeResetButton(window_, QStringLiteral("btnReverbReset"), QPoint(584, 480));

    // Connected after all twelve sliders hold their start values, so building runs no handler.
    for (QSlider *slider : sliders)
        connect(slider, &QSlider::valueChanged, this,
                [this, slider](int) { ReverbReverbChange(slider); });
    connect(btnReverbReset, &QPushButton::clicked, this,
            [this] { btnReverbResetClick(btnReverbReset); });
}

// Whichever slider moved, sends all twelve values, refreshes every label and records raw positions
// in ReverbSettings.
void EffectsRack::ReverbReverbChange(QObject *) {
    const auto &sliders = reverbRows_;

    // Rows 0, 1, 5 and 7 go as whole positions, and the rest go through scaled, so DecayHFRatio at
    // 830 sends 0.83.
    FSOUND_FX_SetI3DL2Reverb(
        ReverbFxId, ReverbRoom->value(), ReverbRoomHf->value(), scaled(ReverbRoomRolloffFactor, 2),
        scaled(ReverbDecayTime, 3), scaled(ReverbDecayHFRatio, 4), ReverbReflections->value(),
        scaled(ReverbReflectionsDelay, 6), ReverbReverb->value(), scaled(ReverbReverbDelay, 8),
        scaled(ReverbDiffusion, 9), scaled(ReverbDensity, 10), scaled(ReverbHFReference, 11));

    // Uses the same quotient for every row; rows with divisor 1 pass the position unchanged, so
    // Room at -1000 gives -1000.0.
    for (int row = 0; row < 12; ++row)
        ReverbPlbl[row]->setText(generalNumberText(sliders[row]->value() / Rows[row].divisor));

    // In Rows order; raw positions are stored, so DecayTime at 149 is saved as 149.0, not 1.49.
    double *const fields[12] = {&ReverbSettings.Room,
                                &ReverbSettings.RoomHF,
                                &ReverbSettings.RoomRolloffFactor,
                                &ReverbSettings.DecayTime,
                                &ReverbSettings.DecayHFRatio,
                                &ReverbSettings.Reflections,
                                &ReverbSettings.ReflectionsDelay,
                                &ReverbSettings.Reverb,
                                &ReverbSettings.ReverbDelay,
                                &ReverbSettings.Diffusion,
                                &ReverbSettings.Density,
                                &ReverbSettings.HFReference};
    for (int row = 0; row < 12; ++row)
        *fields[row] = sliders[row]->value();
    giveFocus();
}

void EffectsRack::btnReverbResetClick(QObject *) {
    // Only sliders not already at their start emit valueChanged, so the handler runs once per
    // slider that moves.
    for (int row = 0; row < 12; ++row)
        reverbRows_[row]->setValue(Rows[row].start);
    giveFocus();
}
