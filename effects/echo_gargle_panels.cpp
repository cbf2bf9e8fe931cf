// The echo and gargle panels.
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

// Echo rows: wet/dry and feedback in tenths of a percent, delays in milliseconds, pan delay 0/1.
constexpr int EchoStarts[5] = {0, 0, 333, 333, 0};
// Gargle rows: rate in Hz, wave shape 0 triangle / 1 square.
constexpr int GargleStarts[2] = {1, 0};
// Wet/dry and feedback sliders hold tenths of a percent, so 500 means 50.0.
constexpr double PercentDivisor = 10.0;

// Rows are 24 pixels apart from 24 down, as on the chorus and flanger panels.
int rowTop(int row) {
    return 24 + 24 * row;
}
// Value labels are 42 wide unless the caller asks otherwise; the gargle wave-shape label takes 56.
QRect valueLabelRect(int row, int width = 42) {
    return QRect(6, rowTop(row), width, 16);
}
QRect wideSliderRect(int row) {
    return QRect(40, rowTop(row), 150, 25);
}
// Two-position sliders are shorter and start further right.
QRect twoStateSliderRect(int row) {
    return QRect(112, rowTop(row), 81, 25);
}
QRect captionRect(int row) {
    return QRect(216, rowTop(row), 80, 16);
}

} // namespace

void EffectsRack::buildEcho() {
    EchoBox = makeGroupBox(window_, QStringLiteral("EchoBox"),
                           QStringLiteral(" Echo               "), QRect(328, 152, 313, 153));
    const char *const captions[5] = {"WetDryMix", "FeedBack", "LeftDelay", "RightDelay",
                                     "PanDelay"};
    // These texts show until EchoChange first runs and writes the slider values.
    const char *const designValues[5] = {"0", "0", "1", "1", "0"};
    for (int row = 0; row < 5; ++row) {
        const QString number = QString::number(row + 1);
        EchoPlbl[row] = makeValueLabel(EchoBox, QStringLiteral("EchoPlbl") + number,
                                       valueLabelRect(row), QString::fromLatin1(designValues[row]));
        Echolbl[row] = makeCaptionLabel(EchoBox, QStringLiteral("Echolbl") + number,
                                        captionRect(row), QString::fromLatin1(captions[row]));
    }
    // A range of 0 .. 1000 tenths gives 0 .. 100.0 percent.
    EchoWetDryMix = makeSlider(EchoBox, QStringLiteral("EchoWetDryMix"), wideSliderRect(0), 0, 1000,
                               EchoStarts[0]);
    EchoFeedBack = makeSlider(EchoBox, QStringLiteral("EchoFeedBack"), wideSliderRect(1), 0, 1000,
                              EchoStarts[1]);
    // Delays run from 1 to 2000 milliseconds and are used unscaled.
    EchoLeftDelay = makeSlider(EchoBox, QStringLiteral("EchoLeftDelay"), wideSliderRect(2), 1, 2000,
                               EchoStarts[2]);
    EchoRightDelay = makeSlider(EchoBox, QStringLiteral("EchoRightDelay"), wideSliderRect(3), 1,
                                2000, EchoStarts[3]);
    // Pan delay is off at 0 and on at 1.
    EchoPanDelay = makeSlider(EchoBox, QStringLiteral("EchoPanDelay"), twoStateSliderRect(4), 0, 1,
                              EchoStarts[4]);
    // The reset button belongs to the window and sits at the echo box's lower right.
    btnEchoReset = makeResetButton(window_, QStringLiteral("btnEchoReset"), QPoint(584, 296));

    // A change on any slider re-sends all five values; the slider passed along is not used.
    for (QSlider *slider :
         {EchoWetDryMix, EchoFeedBack, EchoLeftDelay, EchoRightDelay, EchoPanDelay})
        connect(slider, &QSlider::valueChanged, this, [this, slider](int) { EchoChange(slider); });
    connect(btnEchoReset, &QPushButton::clicked, this, [this] { btnEchoResetClick(btnEchoReset); });
}

void EffectsRack::buildGargle() {
    GargleBox = makeGroupBox(window_, QStringLiteral("GargleBox"),
                             QStringLiteral(" Gargle              "), QRect(328, 64, 313, 81));
    GarglePlbl[0] = makeValueLabel(GargleBox, QStringLiteral("GarglePlbl1"), valueLabelRect(0),
                                   QStringLiteral("0"));
    // Starts with the text that wave shape 0 shows.
    GarglePlbl[1] = makeValueLabel(GargleBox, QStringLiteral("GarglePlbl2"), valueLabelRect(1, 56),
                                   QStringLiteral("Triangular"));
    Garglelbl[0] = makeCaptionLabel(GargleBox, QStringLiteral("Garglelbl1"), captionRect(0),
                                    QStringLiteral("RateHz"));
    Garglelbl[1] = makeCaptionLabel(GargleBox, QStringLiteral("Garglelbl2"), captionRect(1),
                                    QStringLiteral("WaveShape"));
    // Rate runs from 1 to 1000 Hz, unscaled, and starts at 1.
    GargleRateHz = makeSlider(GargleBox, QStringLiteral("GargleRateHz"), wideSliderRect(0), 1, 1000,
                              GargleStarts[0]);
    GargleWaveShape = makeSlider(GargleBox, QStringLiteral("GargleWaveShape"),
                                 twoStateSliderRect(1), 0, 1, GargleStarts[1]);
    btnGargleReset = makeResetButton(window_, QStringLiteral("btnGargleReset"), QPoint(584, 136));

    for (QSlider *slider : {GargleRateHz, GargleWaveShape})
        connect(slider, &QSlider::valueChanged, this,
                [this, slider](int) { GargleChange(slider); });
    connect(btnGargleReset, &QPushButton::clicked, this,
            [this] { btnGargleResetClick(btnGargleReset); });
}

void EffectsRack::EchoChange(QObject *) {
    // Reads all five sliders whichever one moved, so the engine always gets a full set.
    const int wetDryMix = EchoWetDryMix->value();
    const int feedBack = EchoFeedBack->value();
    const int leftDelay = EchoLeftDelay->value();
    const int rightDelay = EchoRightDelay->value();
    const int panDelay = EchoPanDelay->value();

    // Only wet/dry and feedback are divided. Feedback 125 sends 12.5, while left delay 333 sends
    // 333.
    FSOUND_FX_SetEcho(EchoFxId, static_cast<float>(wetDryMix / PercentDivisor),
                      static_cast<float>(feedBack / PercentDivisor), static_cast<float>(leftDelay),
                      static_cast<float>(rightDelay), panDelay);

    EchoPlbl[0]->setText(generalNumberText(wetDryMix / PercentDivisor));
    EchoPlbl[1]->setText(generalNumberText(feedBack / PercentDivisor));
    EchoPlbl[2]->setText(generalNumberText(leftDelay));
    EchoPlbl[3]->setText(generalNumberText(rightDelay));
    // Pan delay shows as False for 0 and True for 1.
    EchoPlbl[4]->setText(panDelay == 0 ? QStringLiteral("False") : QStringLiteral("True"));

    // Settings keep the raw slider values.
    EchoSettings.WetDryMix = wetDryMix;
    EchoSettings.FeedBack = feedBack;
    EchoSettings.LeftDelay = leftDelay;
    EchoSettings.RightDelay = rightDelay;
    EchoSettings.PanDelay = panDelay;
    giveFocus();
}

void EffectsRack::GargleChange(QObject *) {
    const int rateHz = GargleRateHz->value();
    const int waveShape = GargleWaveShape->value();

    // Both gargle values go to the engine as plain integers.
    FSOUND_FX_SetGargle(GargleFxId, rateHz, waveShape);

    GarglePlbl[0]->setText(generalNumberText(rateHz));
    // Position 0 is the triangle wave, 1 the square.
    GarglePlbl[1]->setText(waveShape == 0 ? QStringLiteral("Triangular")
                                          : QStringLiteral("Square"));

    GargleSettings.RateHz = rateHz;
    GargleSettings.WaveShape = waveShape;
    giveFocus();
}

void EffectsRack::btnEchoResetClick(QObject *) {
    // Each setValue that moves a slider runs EchoChange. Resetting three moved sliders therefore
    // sends three engine calls, the last one carrying all the start values.
    EchoWetDryMix->setValue(EchoStarts[0]);
    EchoFeedBack->setValue(EchoStarts[1]);
    EchoLeftDelay->setValue(EchoStarts[2]);
    EchoRightDelay->setValue(EchoStarts[3]);
    EchoPanDelay->setValue(EchoStarts[4]);
    giveFocus();
}

void EffectsRack::btnGargleResetClick(QObject *) {
    // As with echo, each slider that moves back triggers one GargleChange.
    GargleRateHz->setValue(GargleStarts[0]);
    GargleWaveShape->setValue(GargleStarts[1]);
    giveFocus();
}
