// Where the panels' controls are, what they are called, what they show before the first run.
#include "rack_fixture.h"

#include <QStyle>
#include <QStyleFactory>

using namespace rack_test;

namespace {

// Maps the widget's own origin into the window, so nesting adds up: a label placed at 8,48 inside
// a group box at 8,0 comes out at 16,48.
QRect windowRect(const QWidget *widget, const QWidget *window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Builds stem1 to stemcount, numbered from one; a count of zero or less gives an empty list, and
// numbered("Eqtb", 3) gives Eqtb1, Eqtb2, Eqtb3.
QStringList numbered(const QString &stem, int count) {
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << stem + QString::number(n);
    return names;
}

// The 160 names add up as 21 boxes, checkboxes, captions and reset buttons, 40 equalizer names, 20
// each for Korus and Flanger, 2 waveform sliders, 15 echo, 6 gargle and 36 reverb names.
QStringList allControlNames() {
    QStringList names = {"EqualizerBox",  "ChorusBox",       "FlangerBox",   "EchoBox",
                         "GargleBox",     "I3DL2ReverbBox",  "EqOn",         "ChorusOn",
                         "FlangerOn",     "EchoOn",          "GargleOn",     "ReverbOn",
                         "EqGain",        "EqBandWith",      "EqCenterFrek", "btnEqReset",
                         "btnKorusReset", "btnFlangerReset", "btnEchoReset", "btnGargleReset",
                         "btnReverbReset"};
    names << numbered("EqPlbl", 10) << numbered("Eqtb", 10) << numbered("EqSpin", 10)
          << numbered("Eqlbl", 10);
    // The chorus panel's object names use the stem Korus; the six shared slider rows are added
    // here, and the waveform sliders are added separately because their spellings differ in case.
    for (const char *stem : {"Korus", "Flanger"}) {
        const QString s = QString::fromLatin1(stem);
        names << numbered(s + "Plbl", 7) << numbered(s + "lbl", 7);
        for (const char *row : {"WetDryMix", "Depth", "FeedBack", "Frequency", "Delay", "Phase"})
            names << s + QString::fromLatin1(row);
    }
    names << "KorusWaveform"
          << "FlangerWaveForm";
    names << numbered("EchoPlbl", 5) << numbered("Echolbl", 5) << "EchoWetDryMix"
          << "EchoFeedBack"
          << "EchoLeftDelay"
          << "EchoRightDelay"
          << "EchoPanDelay";
    names << numbered("GarglePlbl", 2) << numbered("Garglelbl", 2) << "GargleRateHz"
          << "GargleWaveShape";
    names << numbered("ReverbPlbl", 12) << numbered("Reverblbl", 12) << "ReverbRoom"
          << "ReverbRoomHf"
          << "ReverbRoomRolloffFactor"
          << "ReverbDecayTime"
          << "ReverbDecayHFRatio"
          << "ReverbReflections"
          << "ReverbReflectionsDelay"
          << "ReverbReverb"
          << "ReverbReverbDelay"
          << "ReverbDiffusion"
          << "ReverbDensity"
          << "ReverbHFReference";
    return names;
}

} // namespace

// Building the window and its rack must leave the recording engine's log empty; only later user
// actions may reach the engine.
TEST_F(RackTest, BuildingTheRackSendsNothing) {
    EXPECT_TRUE(calls().empty());
}

// findChildren searches the whole tree below the window, so a name must be unique across every
// panel, and a missing or duplicated name is reported. The last three checks link a name to the
// rack's member and show that the member arrays are zero-based while the names start at one:
// ReverbPlbl12 is ReverbPlbl[11].
TEST_F(RackTest, EveryControlIsFoundByItsName) {
    const QStringList names = allControlNames();
    EXPECT_EQ(names.size(), 160);
    for (const QString &name : names)
        EXPECT_EQ(ui.window->findChildren<QWidget *>(name).size(), 1) << name.toStdString();
    EXPECT_EQ(ui.window->findChild<QSlider *>("KorusWaveform"), rack.KorusWaveform);
    EXPECT_EQ(ui.window->findChild<QLabel *>("ReverbPlbl12"), rack.ReverbPlbl[11]);
    EXPECT_EQ(ui.window->findChild<QSpinBox *>("EqSpin7"), rack.EqSpin[6]);
}

// Positions are compared in window coordinates, so a widget that moves to a different parent
// without changing where it appears still passes.
TEST_F(RackTest, BoxesButtonsAndOnBoxesSitWhereTheWindowLayoutPutsThem) {
    struct Place {
        QWidget *widget;
        QRect rect;
    };
    // Each On checkbox sits on its box's top edge with the same y, for example ReverbOn at 104,312
    // on the reverb box at 8,312; the reset buttons sit near each box's bottom edge.
    const Place places[] = {
        {rack.EqualizerBox, {8, 0, 313, 305}},
        {rack.GargleBox, {328, 64, 313, 81}},
        {rack.EchoBox, {328, 152, 313, 153}},
        {rack.FlangerBox, {648, 0, 313, 201}},
        {rack.ChorusBox, {648, 208, 313, 201}},
        {rack.I3DL2ReverbBox, {8, 312, 633, 177}},
        {rack.EqOn, {104, 0, 41, 17}},
        {rack.ReverbOn, {104, 312, 41, 17}},
        {rack.GargleOn, {408, 64, 41, 17}},
        {rack.EchoOn, {408, 152, 41, 17}},
        {rack.FlangerOn, {728, 0, 41, 17}},
        {rack.ChorusOn, {728, 208, 41, 17}},
        {rack.btnEqReset, {264, 296, 43, 17}},
        {rack.btnGargleReset, {584, 136, 43, 17}},
        {rack.btnEchoReset, {584, 296, 43, 17}},
        {rack.btnFlangerReset, {904, 192, 43, 17}},
        {rack.btnKorusReset, {904, 400, 43, 17}},
        {rack.btnReverbReset, {584, 480, 43, 17}},
        {rack.EqPlbl[0], {16, 48, 30, 16}},
        {rack.Eqtb[9], {49, 264, 150, 25}},
        {rack.EqSpin[9], {200, 264, 36, 26}},
        {rack.Eqlbl[9], {248, 264, 55, 16}},
        {rack.EqCenterFrek, {256, 16, 59, 32}},
        {rack.KorusPlbl[0], {654, 232, 42, 16}},
        {rack.KorusWaveform, {760, 328, 81, 25}},
        {rack.FlangerPhase, {760, 168, 81, 25}},
        {rack.FlangerDelay, {688, 144, 150, 25}},
        {rack.Flangerlbl[6], {864, 168, 80, 16}},
        {rack.EchoPanDelay, {440, 272, 81, 25}},
        {rack.EchoRightDelay, {368, 248, 150, 25}},
        {rack.GarglePlbl[1], {334, 112, 56, 16}},
        {rack.GargleWaveShape, {440, 112, 81, 25}},
        {rack.ReverbRoom, {48, 336, 150, 25}},
        {rack.ReverbPlbl[5], {14, 456, 32, 16}},
        {rack.ReverbPlbl[6], {334, 336, 32, 16}},
        {rack.ReverbPlbl[11], {334, 456, 35, 16}},
        {rack.ReverbReflectionsDelay, {368, 336, 150, 25}},
        {rack.ReverbHFReference, {368, 456, 150, 25}},
    };
    for (const Place &p : places)
        EXPECT_EQ(windowRect(p.widget, ui.window.get()), p.rect)
            << p.widget->objectName().toStdString();
}

// The window's child list is its stacking order, with later children drawn over earlier ones, so a
// higher index puts a control above its box.
TEST_F(RackTest, OnBoxesAndTheRightReverbColumnAreWindowControlsAboveTheirBoxes) {
    const QObjectList &stack = ui.window->children();
    // The control must be a direct child of the window, not of the box, and must come after the
    // box in the window's child list.
    auto above = [&](QWidget *widget, QWidget *box) {
        EXPECT_EQ(widget->parentWidget(), ui.window.get()) << widget->objectName().toStdString();
        EXPECT_GT(stack.indexOf(widget), stack.indexOf(box)) << widget->objectName().toStdString();
    };
    above(rack.EqOn, rack.EqualizerBox);
    above(rack.ChorusOn, rack.ChorusBox);
    above(rack.FlangerOn, rack.FlangerBox);
    above(rack.EchoOn, rack.EchoBox);
    above(rack.GargleOn, rack.GargleBox);
    above(rack.ReverbOn, rack.I3DL2ReverbBox);
    // All six controls in the reverb panel's right-hand column are window children.
    // ReverbDecayHFRatio, from the left column, stays inside the box.
    for (QSlider *slider : {rack.ReverbReflectionsDelay, rack.ReverbReverb, rack.ReverbReverbDelay,
                            rack.ReverbDiffusion, rack.ReverbDensity, rack.ReverbHFReference})
        above(slider, rack.I3DL2ReverbBox);
    EXPECT_EQ(rack.ReverbDecayHFRatio->parentWidget(), rack.I3DL2ReverbBox);
    // Every panel starts switched off, with the caption On.
    for (QCheckBox *on :
         {rack.EqOn, rack.ChorusOn, rack.FlangerOn, rack.EchoOn, rack.GargleOn, rack.ReverbOn}) {
        EXPECT_EQ(on->text(), QStringLiteral("On"));
        EXPECT_FALSE(on->isChecked());
    }
}

// The titles are compared with their trailing spaces exactly, so trimming a title fails.
TEST_F(RackTest, CaptionsKeepTheirTrailingBlanks) {
    EXPECT_EQ(rack.EqualizerBox->title(), QStringLiteral(" Equalizer         "));
    EXPECT_EQ(rack.ChorusBox->title(), QStringLiteral(" Chorus            "));
    EXPECT_EQ(rack.FlangerBox->title(), QStringLiteral(" Flanger          "));
    EXPECT_EQ(rack.EchoBox->title(), QStringLiteral(" Echo               "));
    EXPECT_EQ(rack.GargleBox->title(), QStringLiteral(" Gargle              "));
    EXPECT_EQ(rack.I3DL2ReverbBox->title(), QStringLiteral(" I3DL2Reverb          "));
}

// Each row gives a slider's name, its bounds and its position before the first run, all in raw
// slider units.
TEST_F(RackTest, SlidersHaveTheirRangesAndStartPositions) {
    struct Range {
        const char *name;
        int minimum, maximum, start;
    };
    const Range ranges[] = {
        {"Eqtb1", -150, 150, 0},
        {"Eqtb10", -150, 150, 0},
        {"KorusWetDryMix", 0, 1000, 0},
        {"KorusDepth", 0, 1000, 250},
        {"KorusFeedBack", -990, 990, 0},
        {"KorusFrequency", 0, 100, 0},
        {"KorusWaveform", 0, 1, 1},
        {"KorusDelay", 0, 200, 0},
        {"KorusPhase", 0, 4, 2},
        {"FlangerDelay", 0, 40, 0},
        {"FlangerWaveForm", 0, 1, 1},
        {"FlangerPhase", 0, 4, 2},
        {"EchoWetDryMix", 0, 1000, 0},
        {"EchoFeedBack", 0, 1000, 0},
        {"EchoLeftDelay", 1, 2000, 333},
        {"EchoRightDelay", 1, 2000, 333},
        {"EchoPanDelay", 0, 1, 0},
        {"GargleRateHz", 1, 1000, 1},
        {"GargleWaveShape", 0, 1, 0},
        {"ReverbRoom", -9999, 0, -1000},
        {"ReverbRoomHf", -9999, 0, 0},
        {"ReverbRoomRolloffFactor", 0, 100, 0},
        {"ReverbDecayTime", 10, 2000, 149},
        {"ReverbDecayHFRatio", 100, 2000, 830},
        {"ReverbReflections", -9999, 1000, -2602},
        {"ReverbReflectionsDelay", 0, 300, 7},
        {"ReverbReverb", -9999, 2000, 200},
        {"ReverbReverbDelay", 0, 100, 11},
        {"ReverbDiffusion", 0, 1000, 1000},
        {"ReverbDensity", 0, 1000, 1000},
        {"ReverbHFReference", 20, 20000, 5000},
    };
    // ASSERT stops the loop at a missing slider, because the following lines would dereference a
    // null pointer.
    for (const Range &r : ranges) {
        const auto *slider = ui.window->findChild<QSlider *>(QString::fromLatin1(r.name));
        ASSERT_NE(slider, nullptr) << r.name;
        EXPECT_EQ(slider->minimum(), r.minimum) << r.name;
        EXPECT_EQ(slider->maximum(), r.maximum) << r.name;
        EXPECT_EQ(slider->value(), r.start) << r.name;
        EXPECT_EQ(slider->orientation(), Qt::Horizontal) << r.name;
        EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks) << r.name;
    }
    // All ten equalizer bandwidth spin boxes share the range 1 to 36 and start at 12.
    for (const QSpinBox *spin : rack.EqSpin) {
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), 36);
        EXPECT_EQ(spin->value(), 12);
    }
}

// The design's thumb length, whatever style the desktop gives the program.
TEST(RackSliders, EveryThumbIsFifteenPixelsLongInEveryStyle) {
    // A plain TEST gets no fixture, so it has to create the application object itself.
    application();
    // Keeps a recording engine in place while each window is built, as the fixture does.
    const testing_support::RecordingEngineScope engine;
    // The desktop style is restored at the end, so that tests run afterwards see the usual style.
    const QString desktopStyle = QApplication::style()->name();
    const QStringList styles = QStyleFactory::keys();
    // At least two styles are needed, otherwise the result could not show that the thumb length is
    // independent of the style.
    ASSERT_GE(styles.size(), 2);
    for (const QString &style : styles) {
        QApplication::setStyle(style);
        // A new window is built for each style, so its sliders are created under that style.
        const RackWindow ui;
        const QList<QSlider *> sliders = ui.window->findChildren<QSlider *>();
        // 43 sliders: 10 equalizer bands, 7 chorus and 7 flanger sliders (six rows plus a
        // waveform), 5 echo, 2 gargle and 12 reverb sliders.
        EXPECT_EQ(sliders.size(), 10 + 7 + 7 + 5 + 2 + 12);
        // The metric is asked of the slider's own style with the slider passed in, so a style or
        // stylesheet set on the widget itself is taken into account.
        for (const QSlider *slider : sliders)
            EXPECT_EQ(slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider), 15)
                << style.toStdString() << " " << slider->objectName().toStdString();
    }
    QApplication::setStyle(desktopStyle);
}

TEST_F(RackTest, LabelsShowTheirDesignCaptionsBeforeTheFirstRun) {
    // Reads count labels from a member array into strings, so that a whole row of captions is
    // compared at once.
    auto texts = [](QLabel *const *labels, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(text(labels[i]));
        return out;
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(texts(rack.EqPlbl, 10), Texts(10, "0"));
    EXPECT_EQ(texts(rack.Eqlbl, 10),
              (Texts{"80 Hz", "170 Hz", "310 Hz", "600 Hz", "1000 Hz", "3000 Hz", "6000 Hz",
                     "12000 Hz", "14000 Hz", "16000 Hz"}));
    EXPECT_EQ(text(rack.EqGain), "Gain");
    EXPECT_EQ(text(rack.EqBandWith), "BandWith");
    EXPECT_EQ(text(rack.EqCenterFrek), "Center\nFrekvency");
    EXPECT_EQ(texts(rack.KorusPlbl, 7), Texts(7, "0"));
    EXPECT_EQ(texts(rack.FlangerPlbl, 7), Texts(7, "0"));
    const Texts modulationCaptions = {"WetDryMix", "Depth", "FeedBack", "Frequency",
                                      "Waveform",  "Delay", "Phase"};
    EXPECT_EQ(texts(rack.Koruslbl, 7), modulationCaptions);
    EXPECT_EQ(texts(rack.Flangerlbl, 7), modulationCaptions);
    // These texts are fixed design captions, not derived from the sliders: EchoLeftDelay starts at
    // 333 while its value label reads 1.
    EXPECT_EQ(texts(rack.EchoPlbl, 5), (Texts{"0", "0", "1", "1", "0"}));
    EXPECT_EQ(texts(rack.Echolbl, 5),
              (Texts{"WetDryMix", "FeedBack", "LeftDelay", "RightDelay", "PanDelay"}));
    EXPECT_EQ(texts(rack.GarglePlbl, 2), (Texts{"0", "Triangular"}));
    EXPECT_EQ(texts(rack.Garglelbl, 2), (Texts{"RateHz", "WaveShape"}));
    // Comma decimals appear here even though the fixture sets an English locale, which shows these
    // are stored texts; after the first run the handler writes 1.49 instead of 1,49.
    EXPECT_EQ(texts(rack.ReverbPlbl, 12),
              (Texts{"-1000", "0", "0", "1,49", "0,83", "-2602", "0,007", "200", "0,011", "100,0",
                     "100,0", "5000"}));
    EXPECT_EQ(texts(rack.Reverblbl, 12),
              (Texts{"Room", "RoomHF", "RoomRolloffFactor", "DecayTime", "DecayHFRatio",
                     "Reflections", "ReflectionsDelay", "Reverb", "ReverbDelay", "Diffusion",
                     "Density", "HFReference"}));
}

// Only the horizontal bits of the alignment are compared, so vertical alignment may vary.
TEST_F(RackTest, LabelsAlignAndReverbCaptionsEndAtTheColumnEdge) {
    EXPECT_EQ(rack.EqPlbl[4]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(rack.Eqlbl[4]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(rack.EchoPlbl[0]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(rack.Garglelbl[1]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(rack.Koruslbl[2]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The twelve reverb captions form two columns of six. Each row is 24 pixels tall, starting at
    // y 24 in parent coordinates; the caption at index 7 (Reverb) is at y 48 in the right-hand
    // column.
    for (int row = 0; row < 12; ++row) {
        const QLabel *caption = rack.Reverblbl[row];
        // QRect::right() is the left edge plus the width minus one, so a caption at x 200 that is
        // 96 wide has a right() of 295 and ends at 296.
        EXPECT_EQ(caption->geometry().right() + 1, row < 6 ? 296 : 616) << row + 1;
        EXPECT_EQ(caption->y(), 24 + 24 * (row % 6)) << row + 1;
        EXPECT_EQ(caption->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
}

// pixelSize() returns -1 for a font sized in points, so these checks also require the font size to
// be set in pixels.
TEST_F(RackTest, PanelFontAndHandCursors) {
    std::vector<QWidget *> arial = {rack.EqualizerBox,   rack.I3DL2ReverbBox, rack.btnEqReset,
                                    rack.btnReverbReset, rack.EqPlbl[0],      rack.Eqlbl[9],
                                    rack.EqCenterFrek,   rack.KorusPlbl[6],   rack.Reverblbl[11]};
    for (QWidget *widget : arial) {
        EXPECT_EQ(widget->font().family(), QStringLiteral("Arial"))
            << widget->objectName().toStdString();
        EXPECT_EQ(widget->font().pixelSize(), 13) << widget->objectName().toStdString();
    }
    // Sliders, spin boxes and every reset button show the pointing hand cursor.
    std::vector<QWidget *> hands = {rack.Eqtb[0],           rack.EqSpin[0],    rack.KorusPhase,
                                    rack.FlangerWetDryMix,  rack.EchoPanDelay, rack.GargleRateHz,
                                    rack.ReverbHFReference, rack.btnEqReset,   rack.btnKorusReset,
                                    rack.btnFlangerReset,   rack.btnEchoReset, rack.btnGargleReset,
                                    rack.btnReverbReset};
    for (QWidget *widget : hands)
        EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor)
            << widget->objectName().toStdString();
}
