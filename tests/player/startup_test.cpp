// Start-up: the engine calls of FormCreate in order, its failures and the frame of the window.
#include "fmoderrors.h"
#include "mini_spectrum.h"
#include "player_window_fixture.h"
#include "spectrum_panel.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <cmath>
#include <limits>

using Calls = std::vector<std::string>;

namespace {

// The four output set-up calls expected right after the version check, in this order; the failure
// tests expect a prefix of this list.
const Calls OutputSetUp = {"FSOUND_SetOutput(2)", "FSOUND_SetDriver(0)", "FSOUND_SetMixer(4)",
                           "FSOUND_SetHWND(window)"};

// Joins the call lists in the given order into one expected sequence.
Calls concat(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The engine's own text for an error code, which the Initialization and FSOUND_Init boxes are
// expected to show.
QString engineText(int code) {
    return QString::fromUtf8(EngineErrorText(code));
}

} // namespace

class StartupTest : public PlayerWindowFixture {
  protected:
    // Left empty so that each test can script the engine first and then call buildWindows itself.
    void SetUp() override {}
};

TEST_F(StartupTest, AGoodStartBringsTheEngineUpAndSwitchesTheSpectrumAnalysisOnLast) {
    buildWindows();
    EXPECT_EQ(startup, StartupResult::Ok);
    // The FFT unit is fetched twice: once when it is set inactive (0), and again when the window
    // switches it on (-1).
    EXPECT_EQ(engine.calls, concat({{"FSOUND_GetVersion()"},
                                    OutputSetUp,
                                    {"FSOUND_SetBufferSize(250)", "FSOUND_Init(44100, 128, 6)",
                                     // Built disabled, then enabled by the window.
                                     "FSOUND_DSP_GetFFTUnit()", "FSOUND_DSP_SetActive(h77, 0)",
                                     "FSOUND_DSP_GetFFTUnit()", "FSOUND_DSP_SetActive(h77, -1)"}}));
    EXPECT_TRUE(boxes.shown.empty());

    TMiniSpectrum *spectrum = form1->spectrum();
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->parentWidget(), form1->pnlSpectrum);
    // The analyser fills the whole panel.
    EXPECT_EQ(spectrum->geometry(), form1->pnlSpectrum->rect());
    EXPECT_TRUE(spectrum->Enabled());
    EXPECT_EQ(spectrum->Style(), ssSmooth);
    EXPECT_FALSE(spectrum->testAttribute(Qt::WA_NativeWindow));
}

TEST_F(StartupTest, AGoodStartLeavesTheWindowReadyForUse) {
    buildWindows();
    EXPECT_EQ(form1->windowTitle(), "Velmorinth");
    EXPECT_EQ(form1->focusWidget(), form1->pnlSpectrum);
    EXPECT_TRUE(form1->Timer1->isActive());
    EXPECT_EQ(form1->Timer1->interval(), 100);
    // The window is built and its timer runs, but it is not shown.
    EXPECT_FALSE(form1->isVisible());
    EXPECT_EQ(dialog().filter(),
              "All song types|*.MOD;*.S3M;*.XM;*.IT;*.MID;*.RMI;*.SGT;*.WAV;*.MP2;*.MP3;*.OGG;"
              "*.WMA;*.ASF|Microsoft WAV (*.WAV)|*.WAV|MP2/MP3 (*.MP3 *.MP2)|*.MP2;*.MP3|"
              "Ogg Vorbis (*.OGG)|*.OGG|Windows Media Format (*.WMA *.ASF)|*.WMA;*.ASF|"
              "MIDI/DirectMusic Files (*.MID,*.RMI,*.SGT)|*.MID;*.RMI;*.SGT|"
              "Impulse Tracker (*.IT)|*.IT|FastTracker2 (*.XM)|*.XM|"
              "ScreamTracker 3 (*.S3M)|*.S3M|Protracker/FastTracker (*.MOD)|*.MOD|"
              "All files (*.*)|*.*");
    // 22 pieces are 11 description and pattern pairs, ending with All files.
    EXPECT_EQ(dialog().filter().split('|').size(), 22);
}

struct VersionCase {
    const char *name;
    float first;
    float second;
    QLocale::Language language;
    // Used as the box text. For example, 3.74 followed by 3.7 shows "3.70", so the message prints
    // the second reading with two decimals.
    const char *expectedText; // null: the check passes
};

class VersionCheckTest : public StartupTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheckTest, OnlyAnEngineOfAtLeast375Passes) {
    const VersionCase &c = GetParam();
    // The default locale sets the decimal separator in the message: Hungarian gives "3,75" and
    // "3,74".
    QLocale::setDefault(QLocale(c.language));
    // Two readings are scripted: the first decides the check, the second is printed. A NaN first
    // reading fails, because no comparison with NaN holds, and the box then shows the second
    // reading, 3.74.
    engine.script("FSOUND_GetVersion", c.first);
    engine.script("FSOUND_GetVersion", c.second);
    buildWindows();

    if (!c.expectedText) {
        EXPECT_EQ(startup, StartupResult::Ok);
        EXPECT_TRUE(boxes.shown.empty());
        return;
    }
    EXPECT_EQ(startup, StartupResult::Fatal);
    // The message reads the version a second time.
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_GetVersion()", "FSOUND_GetVersion()"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], errorBox(QString::fromUtf8(c.expectedText), "Version mismatch"));
    // A fatal start leaves no analyser.
    EXPECT_EQ(form1->spectrum(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCheckTest,
    ::testing::Values(VersionCase{"Exactly375", 3.75f, 3.75f, QLocale::English, nullptr},
                      VersionCase{"Newer", 3.76f, 3.76f, QLocale::English, nullptr},
                      VersionCase{"OlderEnglish", 3.74f, 3.74f, QLocale::English,
                                  "API version 3.75 is newer than DLL version 3.74"},
                      VersionCase{"OlderHungarian", 3.74f, 3.74f, QLocale::Hungarian,
                                  "API version 3,75 is newer than DLL version 3,74"},
                      VersionCase{"SecondReadingShown", 3.74f, 3.7f, QLocale::English,
                                  "API version 3.75 is newer than DLL version 3.70"},
                      VersionCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 3.74f,
                                  QLocale::English,
                                  "API version 3.75 is newer than DLL version 3.74"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SetUpFailure {
    const char *operation;
    const char *message;
    // For example, a failing FSOUND_SetMixer gives 3: SetOutput, SetDriver and SetMixer are made,
    // then FSOUND_GetError.
    size_t callsMade; // of the four set-up calls, the failing one included
};

class OutputSetUpFailureTest : public StartupTest,
                               public ::testing::WithParamInterface<SetUpFailure> {};

TEST_P(OutputSetUpFailureTest, ReportsTwiceSkipsTheRestAndTheProgramGoesOn) {
    const SetUpFailure &f = GetParam();
    // A scripted return of 0 makes that one call fail; lastError is what FSOUND_GetError then
    // reports.
    engine.script(f.operation, 0);
    engine.lastError = FMOD_ERR_INIT;
    buildWindows();

    EXPECT_EQ(startup, StartupResult::SetupFailed);
    Calls expected{"FSOUND_GetVersion()"};
    // Only the set-up calls up to and including the failing one, then one error read; no buffer,
    // Init or DSP calls follow.
    expected.insert(expected.end(), OutputSetUp.begin(), OutputSetUp.begin() + f.callsMade);
    expected.push_back("FSOUND_GetError()");
    EXPECT_EQ(engine.calls, expected);
    // Two boxes, in this order: the engine's error under "Initialization", then the failing step's
    // own message under the window title.
    EXPECT_EQ(boxes.shown,
              (std::vector<ShownMessage>{errorBox(engineText(FMOD_ERR_INIT), "Initialization"),
                                         errorBox(QString::fromUtf8(f.message), "Velmorinth")}));
    EXPECT_EQ(form1->spectrum(), nullptr);

    // Without an analyser, ticks and clicks do nothing.
    engine.clearCalls();
    form1->Timer1Timer(form1->Timer1);
    emit form1->pnlSpectrum->clicked();
    EXPECT_TRUE(engine.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OutputSetUpFailureTest,
    ::testing::Values(SetUpFailure{"FSOUND_SetOutput", "FSOUND_SetOutput hiba !", 1},
                      SetUpFailure{"FSOUND_SetDriver", "FSOUND_SetDriver hiba!", 2},
                      SetUpFailure{"FSOUND_SetMixer", "FSOUND_SetMixer hiba!", 3},
                      SetUpFailure{"FSOUND_SetHWND", "FSOUND_SetHWND hiba!", 4}),
    [](const auto &info) { return std::string(info.param.operation).substr(7); });

TEST_F(StartupTest, AFailedInitIsReportedAndEndsTheProgramWithoutAnAnalyser) {
    // Init fails after every set-up call. There is one box titled FSOUND_Init with the engine's
    // text, and no DSP calls are made.
    engine.script("FSOUND_Init", 0);
    engine.lastError = FMOD_ERR_ALLOCATED;
    buildWindows();

    EXPECT_EQ(startup, StartupResult::Fatal);
    EXPECT_EQ(engine.calls, concat({{"FSOUND_GetVersion()"},
                                    OutputSetUp,
                                    {"FSOUND_SetBufferSize(250)", "FSOUND_Init(44100, 128, 6)",
                                     "FSOUND_GetError()"}}));
    EXPECT_EQ(boxes.shown,
              (std::vector<ShownMessage>{errorBox(engineText(FMOD_ERR_ALLOCATED), "FSOUND_Init")}));
    EXPECT_EQ(form1->spectrum(), nullptr);
}

TEST_F(StartupTest, AnIgnoredBufferSizeFailureStillStarts) {
    // A zero return from SetBufferSize is not checked: start-up goes on and the analyser is built.
    engine.script("FSOUND_SetBufferSize", 0);
    buildWindows();
    EXPECT_EQ(startup, StartupResult::Ok);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_NE(form1->spectrum(), nullptr);
}

// Message boxes that let the window's timer tick and the panel be clicked while they are open.
class TickingMessageBoxes final : public MessageBoxes {
  public:
    // Counts each box. While Form1 exists, it also drives one tick and one click, as if they
    // arrived while the box was open.
    void show(const QString &, const QString &, Icon) override {
        ++shown;
        // Form1 may not be set yet when a box opens during start-up, so the tick and click are
        // skipped then.
        if (!Form1) return;
        Form1->Timer1Timer(Form1->Timer1);
        Form1->pnlSpectrumClick(Form1->pnlSpectrum);
    }
    int shown = 0;
};

TEST_F(StartupTest, ATickOrClickWhileAStartUpBoxIsOpenDoesNothing) {
    TickingMessageBoxes ticking;
    // Swapped in only while the windows are built, then the fixture's own boxes are put back.
    setMessageBoxes(&ticking);
    engine.script("FSOUND_SetMixer", 0);
    buildWindows();
    setMessageBoxes(&boxes);

    // A failed FSOUND_SetMixer opens the same two boxes as in the set-up failure test.
    EXPECT_EQ(ticking.shown, 2);
    // Neither the ticks nor the clicks reached the analyser, so no DSP call was made.
    EXPECT_TRUE(engine.callsStartingWith("FSOUND_DSP").empty());
}
