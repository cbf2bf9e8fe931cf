// The player window's frame: size, flags, colours, fonts and the place of every area.
#include "player_window_fixture.h"
#include "spectrum_panel.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>

class FrameTest : public PlayerWindowFixture {
  protected:
    // Searches by object name among all of form1's descendants, not only its direct children, and
    // gives null when no widget has that name.
    QWidget *child(const char *name) const {
        return form1->findChild<QWidget *>(QString::fromLatin1(name));
    }
};

TEST_F(FrameTest, AFixedTranslucentWindowWithOnlyACloseButtonInTheScreenCentre) {
    // Minimum and maximum both equal the size, so the window cannot be resized.
    EXPECT_EQ(form1->size(), QSize(970, 498));
    EXPECT_EQ(form1->minimumSize(), QSize(970, 498));
    EXPECT_EQ(form1->maximumSize(), QSize(970, 498));
    const Qt::WindowFlags flags = form1->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // CustomizeWindowHint is what lets the title bar leave out the minimise and maximise buttons
    // while keeping the close button.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // The opacity is 230 / 255, about 0.902. The window may be off the screen's centre by at most
    // 2 pixels of Manhattan distance, which allows for rounding.
    EXPECT_NEAR(form1->windowOpacity(), 230.0 / 255.0, 0.01);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE((form1->geometry().center() - screen.center()).manhattanLength(), 2);
    // Only the background window's closing ends the program.
    EXPECT_FALSE(form1->testAttribute(Qt::WA_QuitOnClose));
}

// Dark green background with lime text for the window text, text and button text roles.
TEST_F(FrameTest, DarkGreenWithLimeText) {
    const QPalette colours = form1->palette();
    EXPECT_EQ(colours.color(QPalette::Window), QColor(0, 64, 0));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        EXPECT_EQ(colours.color(role), QColor(0, 255, 0)) << role;
    // Without autoFillBackground the Window colour would not be painted behind the children.
    EXPECT_TRUE(form1->autoFillBackground());
    // Children inherit the colours.
    EXPECT_EQ(form1->lblWaveVolume->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

TEST_F(FrameTest, FontsResolveToInstalledSansFaces) {
    EXPECT_EQ(form1->font().pixelSize(), 11);
    EXPECT_EQ(form1->SetFrequencyBox->font().pixelSize(), 13);
    EXPECT_EQ(form1->btnFrequencyReset->font().pixelSize(), 13);
    // QFontInfo reports the face that was actually resolved, so this fails when Liberation Sans is
    // not installed, not only when the request differs.
    EXPECT_EQ(QFontInfo(form1->SetFrequencyBox->font()).family(), "Liberation Sans");
    for (QLabel *label : {form1->lblChannelVolume, form1->lblWaveVolume, form1->lblMainVolume}) {
        EXPECT_EQ(label->font().pixelSize(), 11);
        EXPECT_EQ(QFontInfo(label->font()).family(), "Liberation Sans");
        EXPECT_EQ(label->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }
}

struct Area {
    const char *name;
    QRect place;
};

// Each named area must be a direct child of form1 at its exact geometry. The frequency label and
// slider are the exception: they sit inside SetFrequencyBox, in that box's own coordinates.
TEST_F(FrameTest, EveryAreaLiesWhereTheOtherPanelsExpectIt) {
    const Area areas[] = {
        {"SetFrequencyBox", {328, 0, 313, 57}},   {"pnlSpectrum", {648, 416, 80, 32}},
        {"btnLoad", {736, 416, 80, 17}},          {"btnPlay", {736, 444, 80, 17}},
        {"btnStop", {736, 472, 80, 17}},          {"lblChannelVolume", {824, 415, 137, 12}},
        {"trkVolume", {816, 430, 153, 16}},       {"lblWaveVolume", {824, 443, 137, 12}},
        {"trkWave", {817, 456, 153, 16}},         {"lblMainVolume", {824, 468, 137, 12}},
        {"trkMain", {817, 480, 153, 16}},         {"Backround", {646, 472, 80, 17}},
        {"btnFrequencyReset", {584, 48, 43, 17}},
    };
    for (const Area &area : areas) {
        QWidget *widget = child(area.name);
        ASSERT_NE(widget, nullptr) << area.name;
        // The child lookup also finds nested widgets, so the parent is checked separately.
        EXPECT_EQ(widget->parentWidget(), form1.get()) << area.name;
        EXPECT_EQ(widget->geometry(), area.place) << area.name;
    }
    EXPECT_EQ(form1->FrequencyPlbl1->parentWidget(), form1->SetFrequencyBox);
    EXPECT_EQ(form1->FrequencyPlbl1->geometry(), QRect(8, 24, 49, 16));
    EXPECT_EQ(form1->SetFrequencyForward->parentWidget(), form1->SetFrequencyBox);
    EXPECT_EQ(form1->SetFrequencyForward->geometry(), QRect(72, 24, 233, 25));
}

TEST_F(FrameTest, ControlsStartAtTheirDesignValues) {
    EXPECT_EQ(form1->SetFrequencyBox->title(), " Frequency ");
    EXPECT_EQ(form1->FrequencyPlbl1->text(), "");
    EXPECT_EQ(form1->FrequencyPlbl1->alignment() & Qt::AlignRight, Qt::AlignRight);
    struct Slider {
        QSlider *slider;
        int minimum, maximum, position;
    };
    // trkWave spans the full 0 .. 65535 wave-volume scale, and the other two volume sliders span 0
    // .. 255. All three start at 128. The frequency slider starts at its minimum of 100.
    for (const Slider &s :
         {Slider{form1->SetFrequencyForward, 100, 132300, 100},
          Slider{form1->trkVolume, 0, 255, 128}, Slider{form1->trkWave, 0, 65535, 128},
          Slider{form1->trkMain, 0, 255, 128}}) {
        EXPECT_EQ(s.slider->minimum(), s.minimum) << s.slider->objectName().toStdString();
        EXPECT_EQ(s.slider->maximum(), s.maximum) << s.slider->objectName().toStdString();
        EXPECT_EQ(s.slider->value(), s.position) << s.slider->objectName().toStdString();
        EXPECT_EQ(s.slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(s.slider->tickPosition(), QSlider::NoTicks);
    }
    EXPECT_EQ(form1->btnLoad->text(), "Load file");
    EXPECT_EQ(form1->btnPlay->text(), "Play");
    EXPECT_EQ(form1->btnStop->text(), "Stop");
    EXPECT_EQ(form1->btnFrequencyReset->text(), "Reset");
    EXPECT_EQ(form1->lblChannelVolume->text(), "Channel volume");
    EXPECT_EQ(form1->lblWaveVolume->text(), "Wave volume");
    EXPECT_EQ(form1->lblMainVolume->text(), "Main volume");
    // The misspelling is the widget's actual text and object name.
    EXPECT_EQ(form1->Backround->text(), "Backround");
    EXPECT_TRUE(form1->Backround->isChecked());
    // Right-to-left places the check box's box to the right of its text.
    EXPECT_EQ(form1->Backround->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form1->SetFrequencyForward->cursor().shape(), Qt::PointingHandCursor);
    // Asks each slider's own style, with the slider passed in, so styling set on that one widget
    // counts towards the thumb length.
    const auto thumbLength = [](QSlider *slider) {
        return slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
    };
    EXPECT_EQ(thumbLength(form1->SetFrequencyForward), 15);
    for (QSlider *slider : {form1->trkVolume, form1->trkWave, form1->trkMain})
        EXPECT_EQ(thumbLength(slider), 12);
    EXPECT_EQ(form1->btnFrequencyReset->cursor().shape(), Qt::PointingHandCursor);
}
