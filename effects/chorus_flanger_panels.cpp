// The chorus and flanger panels: twins that differ in the engine call, the delay range and names.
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

#include <array>

namespace {

using ModulationCall = signed char (*)(int, float, float, float, float, int, float, int);
using Rows = std::array<QSlider *, 7>;

// Row indexes Rows and every seven-entry table below, so all of them must keep this order.
enum Row { WetDryMix, Depth, FeedBack, Frequency, Waveform, Delay, Phase };

// Row order: wet/dry, depth, feedback, frequency, waveform, delay, phase.
constexpr std::array<int, 7> StartPositions = {0, 250, 0, 0, 1, 0, 2};
// Only feedback goes negative: -990 becomes -99.0 after Divisor.
constexpr std::array<int, 7> Minimums = {0, 0, -990, 0, 0, 0, 0};
// The two panels differ here only in delay: 200 lets the chorus reach 20.0, while 40 caps the
// flanger at 4.0.
constexpr std::array<int, 7> ChorusMaximums = {1000, 1000, 990, 100, 1, 200, 4};
constexpr std::array<int, 7> FlangerMaximums = {1000, 1000, 990, 100, 1, 40, 4};
// Sliders hold tenths, so a depth of 250 reaches the engine and its label as 25.0.
constexpr double Divisor = 10.0;
const char *const CaptionTexts[7] = {"WetDryMix", "Depth", "FeedBack", "Frequency",
                                     "Waveform",  "Delay", "Phase"};
// Indexed by the phase slider's position 0 .. 4; its start position 2 shows "0".
const char *const PhaseTexts[5] = {"- 180", "- 90", "0", "+ 90", "+ 180"};

float tenths(const QSlider *slider) {
    // Divides in double, then narrows to the float the engine call takes.
    return static_cast<float>(slider->value() / Divisor);
}
QString tenthsText(const QSlider *slider) {
    return generalNumberText(slider->value() / Divisor);
}

// Builds one panel's rows inside `box`; `sliderNames` are the seven slider names in row order.
Rows buildRows(QGroupBox *box, const QString &prefix,
               const std::array<const char *, 7> &sliderNames, const std::array<int, 7> &maximums,
               QLabel *(&valueLabels)[7], QLabel *(&captionLabels)[7]) {
    Rows rows{};
    for (int row = 0; row < 7; ++row) {
        const QString number = QString::number(row + 1);
        // Rows are 24 pixels apart: row 0 sits at 24 and row 6 at 168.
        const int top = 24 + 24 * row;
        // Waveform has two positions and phase five, so their sliders are shorter and start
        // further right.
        const bool stepped = row == Waveform || row == Phase;
        // Label names join prefix, kind and the 1-based row, e.g. "KorusPlbl1" and "Koruslbl1".
        // Slider names come from sliderNames instead.
        valueLabels[row] = makeValueLabel(box, prefix + QStringLiteral("Plbl") + number,
                                          QRect(6, top, 42, 16), QStringLiteral("0"));
        rows[row] = makeSlider(box, QString::fromLatin1(sliderNames[row]),
                               stepped ? QRect(112, top, 81, 25) : QRect(40, top, 150, 25),
                               Minimums[row], maximums[row], StartPositions[row]);
        captionLabels[row] =
            makeCaptionLabel(box, prefix + QStringLiteral("lbl") + number, QRect(216, top, 80, 16),
                             QString::fromLatin1(CaptionTexts[row]));
    }
    return rows;
}

void applyModulation(ModulationCall call, std::int32_t fxId, const Rows &rows,
                     QLabel *const (&valueLabels)[7], ChorusSection &settings) {
    // Waveform and phase go to the engine as plain slider positions, the other five as tenths. The
    // call's result is not looked at.
    call(fxId, tenths(rows[WetDryMix]), tenths(rows[Depth]), tenths(rows[FeedBack]),
         tenths(rows[Frequency]), rows[Waveform]->value(), tenths(rows[Delay]),
         rows[Phase]->value());

    valueLabels[WetDryMix]->setText(tenthsText(rows[WetDryMix]));
    valueLabels[Depth]->setText(tenthsText(rows[Depth]));
    valueLabels[FeedBack]->setText(tenthsText(rows[FeedBack]));
    valueLabels[Frequency]->setText(tenthsText(rows[Frequency]));
    // Position 0 is the triangle, 1 the sine.
    valueLabels[Waveform]->setText(rows[Waveform]->value() == 0 ? QStringLiteral("Triangle")
                                                                : QStringLiteral("Sine"));
    valueLabels[Delay]->setText(tenthsText(rows[Delay]));
    // The phase position picks its text, e.g. position 1 shows "- 90".
    valueLabels[Phase]->setText(QString::fromLatin1(PhaseTexts[rows[Phase]->value()]));

    // Settings keep the raw slider positions, not tenths.
    settings.WetDryMix = rows[WetDryMix]->value();
    settings.Depth = rows[Depth]->value();
    settings.FeedBack = rows[FeedBack]->value();
    settings.Frequency = rows[Frequency]->value();
    settings.Waveform = rows[Waveform]->value();
    settings.Delay = rows[Delay]->value();
    settings.Phase = rows[Phase]->value();
}

void resetRows(const Rows &rows) {
    // setValue emits valueChanged only for a slider that moves. Each moved slider therefore
    // re-applies the whole panel through its handler, and a slider already at its start triggers
    // nothing.
    for (int row = 0; row < 7; ++row)
        rows[row]->setValue(StartPositions[row]);
}

} // namespace

void EffectsRack::buildChorus() {
    ChorusBox = makeGroupBox(window_, QStringLiteral("ChorusBox"),
                             QStringLiteral(" Chorus            "), QRect(648, 208, 313, 201));
    const Rows rows = buildRows(ChorusBox, QStringLiteral("Korus"),
                                {"KorusWetDryMix", "KorusDepth", "KorusFeedBack", "KorusFrequency",
                                 "KorusWaveform", "KorusDelay", "KorusPhase"},
                                ChorusMaximums, KorusPlbl, Koruslbl);
    // The members keep the sliders so that KorusChange and the reset can read them later.
    KorusWetDryMix = rows[WetDryMix];
    KorusDepth = rows[Depth];
    KorusFeedBack = rows[FeedBack];
    KorusFrequency = rows[Frequency];
    KorusWaveform = rows[Waveform];
    KorusDelay = rows[Delay];
    KorusPhase = rows[Phase];
    // The reset button is a child of the window rather than of the box, placed at the box's lower
    // right.
    btnKorusReset = makeResetButton(window_, QStringLiteral("btnKorusReset"), QPoint(904, 400));

    // Each lambda captures its own slider. The handler ignores it and reads all seven rows.
    for (QSlider *slider : rows)
        connect(slider, &QSlider::valueChanged, this, [this, slider](int) { KorusChange(slider); });
    connect(btnKorusReset, &QPushButton::clicked, this,
            [this] { btnKorusResetClick(btnKorusReset); });
}

void EffectsRack::buildFlanger() {
    FlangerBox = makeGroupBox(window_, QStringLiteral("FlangerBox"),
                              QStringLiteral(" Flanger          "), QRect(648, 0, 313, 201));
    const Rows rows =
        buildRows(FlangerBox, QStringLiteral("Flanger"),
                  {"FlangerWetDryMix", "FlangerDepth", "FlangerFeedBack", "FlangerFrequency",
                   "FlangerWaveForm", "FlangerDelay", "FlangerPhase"},
                  FlangerMaximums, FlangerPlbl, Flangerlbl);
    FlangerWetDryMix = rows[WetDryMix];
    FlangerDepth = rows[Depth];
    FlangerFeedBack = rows[FeedBack];
    FlangerFrequency = rows[Frequency];
    FlangerWaveForm = rows[Waveform];
    FlangerDelay = rows[Delay];
    FlangerPhase = rows[Phase];
    btnFlangerReset = makeResetButton(window_, QStringLiteral("btnFlangerReset"), QPoint(904, 192));

    for (QSlider *slider : rows)
        connect(slider, &QSlider::valueChanged, this,
                [this, slider](int) { FlangerChange(slider); });
    connect(btnFlangerReset, &QPushButton::clicked, this,
            [this] { btnFlangerResetClick(btnFlangerReset); });
}

void EffectsRack::KorusChange(QObject *) {
    // Rebuilds Rows from the members in Row order. The brace list must follow that order, or
    // values reach the wrong engine parameter.
    applyModulation(FSOUND_FX_SetChorus, ChorusFxId,
                    {KorusWetDryMix, KorusDepth, KorusFeedBack, KorusFrequency, KorusWaveform,
                     KorusDelay, KorusPhase},
                    KorusPlbl, ChorusSettings);
    giveFocus();
}

void EffectsRack::FlangerChange(QObject *) {
    // Works as KorusChange does, with the flanger's engine call, effect id and settings.
    applyModulation(FSOUND_FX_SetFlanger, FlangerFxId,
                    {FlangerWetDryMix, FlangerDepth, FlangerFeedBack, FlangerFrequency,
                     FlangerWaveForm, FlangerDelay, FlangerPhase},
                    FlangerPlbl, FlangerSettings);
    giveFocus();
}

void EffectsRack::btnKorusResetClick(QObject *) {
    // Each slider that moves back runs KorusChange once; if only depth had been moved, the reset
    // makes a single engine call.
    resetRows({KorusWetDryMix, KorusDepth, KorusFeedBack, KorusFrequency, KorusWaveform, KorusDelay,
               KorusPhase});
    giveFocus();
}

void EffectsRack::btnFlangerResetClick(QObject *) {
    resetRows({FlangerWetDryMix, FlangerDepth, FlangerFeedBack, FlangerFrequency, FlangerWaveForm,
               FlangerDelay, FlangerPhase});
    giveFocus();
}
