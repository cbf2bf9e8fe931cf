// The analyser's frames, read pixel by pixel from its back buffer.
#include "spectrum_test_support.h"

#include <QMouseEvent>

#include <cmath>

using Calls = std::vector<std::string>;

namespace {

// The ramp's colour of `row`, written out from its table.
QRgb rampColour(int row) {
    // Rows 0 to 14 are red with green rising 16 a row (row 0 is 255,16,0 and row 14 is 255,240,0),
    // row 15 is pure yellow, rows 16 to 30 lose 16 of red a row (row 16 is 239,255,0 and row 30 is
    // 15,255,0), and row 31 falls through to pure green.
    if (row <= 14) return qRgb(255, 16 * (row + 1), 0);
    if (row == 15) return qRgb(255, 255, 0);
    if (row <= 30) return qRgb(255 - 16 * (row - 15), 255, 0);
    return qRgb(0, 255, 0);
}

// Height of the coloured part of pixel column x, checking that it shows the ramp's rows.
int barHeightAt(const QImage &frame, int x, int stripColumn, const QImage &strip) {
    // Walks up from the bottom row until the first opaque black pixel, so the result is the height
    // of the coloured run standing on the bottom edge. Each pixel of that run must equal the
    // strip's pixel in the same row, and every row above it must be black, so a second coloured
    // run higher up fails the checks instead of being counted.
    int h = 0;
    for (int y = frame.height() - 1; y >= 0 && frame.pixel(x, y) != 0xff000000; --y) {
        EXPECT_EQ(frame.pixel(x, y), strip.pixel(stripColumn, y)) << "x " << x << " y " << y;
        ++h;
    }
    for (int y = 0; y < frame.height() - h; ++y)
        EXPECT_EQ(frame.pixel(x, y), 0xff000000u) << "x " << x << " y " << y;
    return h;
}

// True only if every pixel of column x is opaque black; used for the columns beside a bar and for
// columns that should hold no level.
bool columnIsBlack(const QImage &frame, int x) {
    for (int y = 0; y < frame.height(); ++y)
        if (frame.pixel(x, y) != 0xff000000u) return false;
    return true;
}

} // namespace

// Construction alone asks the engine for its FFT unit and switches it off (the 0 in SetActive), so
// the analyser starts disabled, 80 by 32 pixels, with scale 4, smooth style and an RGB32 back
// buffer of the same size.
TEST_F(SpectrumFixture, IsBuiltDisabledWithItsFftUnitOff) {
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_DSP_GetFFTUnit()", "FSOUND_DSP_SetActive(h77, 0)"}));
    EXPECT_FALSE(spectrum->Enabled());
    EXPECT_EQ(spectrum->size(), QSize(80, 32));
    EXPECT_EQ(spectrum->Scale(), 4.0f);
    EXPECT_EQ(spectrum->Style(), ssSmooth);
    EXPECT_EQ(spectrum->backBuffer().size(), QSize(80, 32));
    EXPECT_EQ(spectrum->backBuffer().format(), QImage::Format_RGB32);
}

// The strip has one row per display row, so a bar of height h copies the strip's bottom h rows;
// its first three columns repeat the ramp and the fourth is black.
TEST_F(SpectrumFixture, TheRampRunsFromRedAtTheTopThroughYellowToGreenWithABlackFourthColumn) {
    const QImage &strip = spectrum->gradientStrip();
    ASSERT_EQ(strip.size(), QSize(4, 32));
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(strip.pixel(column, row), rampColour(row)) << "row " << row;
        EXPECT_EQ(strip.pixel(3, row), 0xff000000u) << "row " << row;
    }
}

// One smooth-style case: `raw` is written to element `element` of band 5, and the bar is expected
// to be `height` pixels tall.
struct BarCase {
    const char *name;
    float raw; // the largest of the band's four elements
    int element;
    int height;
};

class SmoothBarTest : public SpectrumFixture, public ::testing::WithParamInterface<BarCase> {};

// The level is raw times the default scale of 4, capped at 1, and the bar is that level times 32,
// truncated. For example 0.125 gives 0.5 and 16 pixels, 1/128 gives 1/32 and exactly 1 pixel, the
// float just below 1/128 gives just under 1 and so 0, and 3.0 gives 12, capped to 1 and 32 pixels.
TEST_P(SmoothBarTest, TheBarIsTheTruncatedLevelTimesTheHeight) {
    const BarCase &c = GetParam();
    constexpr int band = 5;
    engine.spectrum[4 * band + c.element] = c.raw;
    spectrum->setEnabled(true);
    // Forgets the calls made by construction and setEnabled, so the frame must make exactly one
    // spectrum fetch.
    engine.clearCalls();

    spectrum->DrawSpectrum();

    EXPECT_EQ(engine.calls, (Calls{"FSOUND_DSP_GetSpectrum()"}));
    const QImage &frame = spectrum->backBuffer();
    EXPECT_EQ(barHeightAt(frame, band, 0, spectrum->gradientStrip()), c.height);
    // Smooth bars are one pixel wide at column = band, so columns 4 and 6 stay black.
    EXPECT_TRUE(columnIsBlack(frame, band - 1));
    EXPECT_TRUE(columnIsBlack(frame, band + 1));
    // Written as "not greater than 1" rather than "at most 1" so that the NaN case, whose
    // comparisons are all false, passes while any level above 1 still fails.
    EXPECT_FALSE(spectrum->levels()[band] > 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SmoothBarTest,
    ::testing::Values(BarCase{"FullAtAQuarter", 0.25f, 0, 32},
                      BarCase{"ClampedAboveOne", 3.0f, 3, 32}, BarCase{"Half", 0.125f, 1, 16},
                      BarCase{"ExactlyOnePixel", 1.0f / 128, 2, 1},
                      BarCase{"JustBelowOnePixel", std::nextafter(1.0f / 128, 0.0f), 0, 0},
                      BarCase{"Zero", 0.0f, 0, 0}, BarCase{"Negative", -0.5f, 0, 0},
                      BarCase{"NotANumber", std::nanf(""), 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Band 10 holds elements 40 to 43. Element 42 has 0.05 and the rest 0.01, so the level is 0.05 × 4
// = 0.2 and the bar is trunc(6.4) = 6. Elements 320 to 511 fill bands 80 to 127, which lie past
// the last column, so column 79 (elements 316 to 319) stays empty.
TEST_F(SpectrumFixture, ABandShowsTheLoudestOfItsFourElementsAndOnly80BarsAreDrawn) {
    spectrum->setEnabled(true);
    for (int k = 0; k < 4; ++k)
        engine.spectrum[4 * 10 + k] = 0.01f * static_cast<float>(k == 2 ? 5 : 1);
    for (int element = 320; element < 512; ++element)
        engine.spectrum[element] = 1.0f;

    spectrum->DrawSpectrum();

    EXPECT_FLOAT_EQ(spectrum->levels()[10], 0.2f);
    // Bands past the 80 columns are computed but not drawn.
    EXPECT_EQ(spectrum->levels()[127], 1.0f);
    EXPECT_EQ(barHeightAt(spectrum->backBuffer(), 10, 0, spectrum->gradientStrip()), 6);
    EXPECT_EQ(barHeightAt(spectrum->backBuffer(), 79, 0, spectrum->gradientStrip()), 0);
}

// setScale does not recompute the levels, so level 0 stays 0 until the next frame. That frame
// gives 1/128 × 8 = 1/16 and 32/16 = 2 pixels.
TEST_F(SpectrumFixture, ScaleChangesTheNextFrame) {
    spectrum->setEnabled(true);
    engine.spectrum[0] = 1.0f / 128;
    spectrum->setScale(8.0f);
    EXPECT_EQ(spectrum->levels()[0], 0.0f);
    spectrum->DrawSpectrum();
    EXPECT_EQ(barHeightAt(spectrum->backBuffer(), 0, 0, spectrum->gradientStrip()), 2);
}

// Blocks take four bands each and show the largest, here 0.3 from bands 0 to 3, as a bar three
// columns wide. Block k starts at column 4k + 3, so block 0 covers columns 3 to 5 with column 6
// black, and each column takes its colour from strip column x − 3.
TEST_F(SpectrumFixture, BlocksShowTheLoudestOfFourBandsOneColumnToTheRight) {
    spectrum->setEnabled(true);
    spectrum->setStyle(ssBlock);
    const float levels[] = {0.1f, 0.3f, 0.2f, 0.0f};
    for (int band = 0; band < 4; ++band)
        setLevel(band, levels[band]);
    // Band 77 falls in block 19 (bands 76 to 79), which starts at column 79, the last of 80.
    setLevel(77, 1.0f); // the last block: only its first column lies inside

    spectrum->DrawSpectrum();

    const QImage &frame = spectrum->backBuffer();
    const QImage &strip = spectrum->gradientStrip();
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(columnIsBlack(frame, x)) << x;
    for (int x = 3; x < 6; ++x)
        EXPECT_EQ(barHeightAt(frame, x, x - 3, strip), 9) << x; // trunc(0.3 × 32)
    EXPECT_TRUE(columnIsBlack(frame, 6));
    for (int x = 7; x < 79; ++x)
        EXPECT_TRUE(columnIsBlack(frame, x)) << x;
    EXPECT_EQ(barHeightAt(frame, 79, 0, strip), 32);
}

TEST_F(SpectrumFixture, AnAllZeroSpectrumGivesABlackFrameInBothStyles) {
    spectrum->setEnabled(true);
    for (const TSpectrumStyle style : {ssSmooth, ssBlock}) {
        spectrum->setStyle(style);
        spectrum->DrawSpectrum();
        const QImage &frame = spectrum->backBuffer();
        for (int x = 0; x < frame.width(); ++x)
            EXPECT_TRUE(columnIsBlack(frame, x)) << "style " << style << " x " << x;
    }
}

// While disabled, a frame fetches nothing and draws a white prompt instead. The test expects more
// than 40 white pixels, a top white row under 5, a lowest white row from 14 to 27 so that the
// bottom stays black, and left and right margins within 3 pixels of each other.
TEST_F(SpectrumFixture, OffItShowsTheWhitePromptFromTheTopAndFetchesNothing) {
    engine.spectrum[0] = 1.0f;
    engine.clearCalls();
    spectrum->DrawSpectrum();
    EXPECT_TRUE(engine.calls.empty());

    const QImage &frame = spectrum->backBuffer();
    int lowestWhiteRow = -1;
    int whitePixels = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) == 0xffffffffu) {
                ++whitePixels;
                lowestWhiteRow = y;
            }
    EXPECT_GT(whitePixels, 40);
    // Two wrapped lines starting at the top edge; the bottom of the display stays black.
    EXPECT_GE(lowestWhiteRow, 14);
    EXPECT_LT(lowestWhiteRow, 28);
    // Because the scan runs from the bottom up, the last assignment is the highest white row; with
    // no white at all it stays at the height and the check fails.
    int topWhite = frame.height();
    for (int y = frame.height() - 1; y >= 0; --y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) == 0xffffffffu) topWhite = y;
    EXPECT_LT(topWhite, 5);
    // Centred: about as much room on the left as on the right.
    int left = frame.width(), right = -1;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) == 0xffffffffu) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The left margin is `left` and the right margin is width − 1 − right: with 80 columns, white
    // from column 6 to 72 gives margins of 6 and 7.
    EXPECT_LE(std::abs(left - (frame.width() - 1 - right)), 3);
}

// Setting the style that is already set changes nothing, while a different style zeroes the
// levels.
TEST_F(SpectrumFixture, SettingTheCurrentStyleKeepsTheLevelsAndANewOneClearsThem) {
    spectrum->setEnabled(true);
    setLevel(3, 0.5f);
    spectrum->DrawSpectrum();
    spectrum->setStyle(ssSmooth);
    EXPECT_EQ(spectrum->levels()[3], 0.5f);
    spectrum->setStyle(ssBlock);
    EXPECT_EQ(spectrum->levels()[3], 0.0f);
    EXPECT_EQ(spectrum->Style(), ssBlock);
}

// Every setEnabled call asks for the FFT unit and sets its active flag, 0 for off and -1 for on,
// even when the state is unchanged.
TEST_F(SpectrumFixture, SettingEnabledAlwaysTellsTheEngineEvenWithoutAChange) {
    engine.clearCalls();
    spectrum->setEnabled(false);
    spectrum->setEnabled(true);
    spectrum->setEnabled(true);
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_DSP_GetFFTUnit()", "FSOUND_DSP_SetActive(h77, 0)",
                                   "FSOUND_DSP_GetFFTUnit()", "FSOUND_DSP_SetActive(h77, -1)",
                                   "FSOUND_DSP_GetFFTUnit()", "FSOUND_DSP_SetActive(h77, -1)"}));
}

// A render right after DrawSpectrum copies the tick's back buffer without fetching. A second
// render with no tick before it fetches again and draws the new level of 0.5 as 16 pixels.
TEST_F(SpectrumFixture, ARepaintShowsTheTicksFrameButAnyOtherRepaintFetchesAFreshOne) {
    spectrum->setEnabled(true);
    setLevel(0, 1.0f);
    engine.clearCalls();
    spectrum->DrawSpectrum();
    QImage screen(spectrum->size(), QImage::Format_RGB32);
    screen.fill(Qt::blue);
    spectrum->render(&screen);
    EXPECT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(screen, spectrum->backBuffer());

    setLevel(0, 0.5f);
    spectrum->render(&screen);
    EXPECT_EQ(engine.calls.size(), 2u);
    EXPECT_EQ(barHeightAt(screen, 0, 0, spectrum->gradientStrip()), 16);
}

// A frame drawn by a tick is shown by the repaint that follows, unless the display was switched
// on or off in between: then the repaint shows the new state.
TEST_F(SpectrumFixture, SwitchedBetweenATickAndItsRepaintItShowsTheNewState) {
    // grab repaints with no tick before it, so each grab draws a fresh frame of the current state.
    setLevel(0, 1.0f);
    const QImage prompt = spectrum->grab().toImage();
    spectrum->setEnabled(true);
    const QImage bars = spectrum->grab().toImage();
    ASSERT_NE(prompt, bars);

    // A tick while on, then a switch to off: the repaint must draw the prompt, not the tick's
    // bars.
    spectrum->DrawSpectrum();
    spectrum->setEnabled(false);
    EXPECT_EQ(spectrum->grab().toImage(), prompt) << "switched off";

    spectrum->DrawSpectrum();
    spectrum->setEnabled(true);
    EXPECT_EQ(spectrum->grab().toImage(), bars) << "switched on";
}

// The back buffer follows the widget's size, but 512 elements make only 128 bands, so column 128
// and beyond stay black even with every element at 1.
TEST_F(SpectrumFixture, ResizingResizesTheBackBufferAndCapsTheColumnsAt128) {
    spectrum->setEnabled(true);
    spectrum->resize(140, 32);
    spectrum->show();
    EXPECT_EQ(spectrum->backBuffer().size(), QSize(140, 32));
    for (int element = 0; element < 512; ++element)
        engine.spectrum[element] = 1.0f;
    spectrum->DrawSpectrum();
    EXPECT_EQ(barHeightAt(spectrum->backBuffer(), 127, 0, spectrum->gradientStrip()), 32);
    EXPECT_TRUE(columnIsBlack(spectrum->backBuffer(), 128));
    spectrum->hide();
}

// OnClick is called only while the analyser is enabled, with the widget itself as the sender.
TEST_F(SpectrumFixture, AClickReachesOnClickOnlyWhileEnabled) {
    QObject *sender = nullptr;
    int clicks = 0;
    spectrum->OnClick = [&](QObject *s) {
        sender = s;
        ++clicks;
    };
    auto click = [&] {
        // Press, then release, at (10, 10): the button state is the left button on press and none
        // on release.
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(spectrum.get(), &event);
        }
    };
    click();
    EXPECT_EQ(clicks, 0);
    spectrum->setEnabled(true);
    click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, spectrum.get());
}
