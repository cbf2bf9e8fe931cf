// The transport: loading, playing and stopping, the frequency group and the channel volume, seen
// through the engine calls they make and what the window shows.
#include "fmoderrors.h"
#include "frequency_setting.h"
#include "playback_state.h"
#include "player_window_fixture.h"
#include "spectrum_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

using Calls = std::vector<std::string>;

namespace {

// The rfind call with a start position of 0 can only match at the front, so each test is a prefix
// check. Effect calls and pause calls whose first argument is -1000 count as the chain rebuild
// that a stream's Play triggers.
bool isChainCall(const std::string &call) {
    return call.rfind("FSOUND_FX_", 0) == 0 || call.rfind("FSOUND_SetPaused(-1000", 0) == 0;
}

// The calls of the transport itself, without those of an effect chain rebuild.
Calls transportCalls(const Calls &calls) {
    // copy_if keeps the recorded order. For example, {"FSOUND_Stream_Play(-1, h6)",
    // "FSOUND_FX_Disable(-1000)", "FSOUND_SetPan(3, -1)"} becomes the first and last entries only.
    Calls out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [](const std::string &c) { return !isChainCall(c); });
    return out;
}

// Matches whole recorded call texts, arguments included, so "FSOUND_SetVolume(3, 128)" does not
// count "FSOUND_SetVolume(3, 64)".
long countOf(const Calls &calls, const std::string &call) {
    return std::count(calls.begin(), calls.end(), call);
}

// Casts the recording engine's handle number n to the pointer type of SongHandle or StreamHandle,
// so EXPECT_EQ compares like with like. The same number shows in the recorded calls as "h" plus n,
// as in "FMUSIC_StopSong(h5)" after a load scripted with 5.
FMUSIC_MODULE *song(int n) {
    return static_cast<FMUSIC_MODULE *>(testing_support::RecordingEngine::handle(n));
}
FSOUND_STREAM *stream(int n) {
    return static_cast<FSOUND_STREAM *>(testing_support::RecordingEngine::handle(n));
}

} // namespace

// Each test starts from freshly built windows whose startup succeeded, with the startup's engine
// calls cleared, so the expected call lists hold only what the test itself triggers.
class PlaybackTest : public PlayerWindowFixture {
  protected:
    void SetUp() override {
        buildWindows();
        ASSERT_EQ(startup, StartupResult::Ok);
        engine.clearCalls();
    }

    // The dialog's choice has to be set before the click, because the Load handler runs the dialog
    // and acts on what it returns.
    void loadSong(const QString &path, int handle) {
        dialog().choose(path);
        engine.script("FMUSIC_LoadSong", handle);
        form1->btnLoad->click();
    }
    // Scripting the song loader to return 0 makes the Load handler fall back to opening a stream,
    // which then returns `handle`.
    void loadStream(const QString &path, int handle) {
        dialog().choose(path);
        engine.script("FMUSIC_LoadSong", 0);
        engine.script("FSOUND_Stream_Open", handle);
        form1->btnLoad->click();
    }
    // Moves the focus away, so that a handler's giving it back shows.
    void focusElsewhere() { form1->btnLoad->setFocus(); }
    // Tests compare this with pnlSpectrum to see whether a handler handed the focus to the panel
    // after focusElsewhere moved it to btnLoad.
    QWidget *focus() const { return form1->focusWidget(); }
};

// A song the loader takes ends the load at one engine call: no stream is opened, and the caption
// is the file name without its directory.
TEST_F(PlaybackTest, AFileTheSongLoaderTakesIsKeptAsSong) {
    focusElsewhere();
    loadSong("/music/dir/tune.xm", 5);
    EXPECT_EQ(engine.calls, (Calls{"FMUSIC_LoadSong(\"/music/dir/tune.xm\")"}));
    EXPECT_EQ(SongHandle, song(5));
    EXPECT_EQ(StreamHandle, nullptr);
    EXPECT_EQ(form1->windowTitle(), "tune.xm");
    EXPECT_EQ(focus(), form1->pnlSpectrum);
    EXPECT_TRUE(boxes.shown.empty());
}

// The stream opener gets the same path only after the song loader has returned 0, and the song
// handle stays null.
TEST_F(PlaybackTest, AFileTheSongLoaderRefusesIsOpenedAsLoopingStream) {
    loadStream("/music/take one.ogg", 6);
    EXPECT_EQ(engine.calls, (Calls{"FMUSIC_LoadSong(\"/music/take one.ogg\")",
                                   "FSOUND_Stream_Open(\"/music/take one.ogg\", 306, 0, 0)"}));
    EXPECT_EQ(SongHandle, nullptr);
    EXPECT_EQ(StreamHandle, stream(6));
    EXPECT_EQ(form1->windowTitle(), "take one.ogg");
}

// The non-ASCII path reaches the engine byte for byte as UTF-8, and the caption keeps the
// characters unchanged.
TEST_F(PlaybackTest, ThePathReachesTheEngineAsUtf8) {
    loadStream(QString::fromUtf8("/zene/árvíztűrő tükörfúrógép.mp3"), 6);
    EXPECT_EQ(engine.calls.front(), "FMUSIC_LoadSong(\"/zene/árvíztűrő tükörfúrógép.mp3\")");
    EXPECT_EQ(form1->windowTitle(), QString::fromUtf8("árvíztűrő tükörfúrógép.mp3"));
}

// The old song is stopped and freed before either loader runs. GetError comes last and supplies
// the text of the error box. The caption still shows the broken file's name, and both handles end
// up null.
TEST_F(PlaybackTest, AFileNeitherLoaderTakesStopsPlaybackAndReportsTheEngineText) {
    loadSong("/music/tune.xm", 5);
    form1->btnPlay->click();
    engine.clearCalls();

    dialog().choose("/music/broken.wav");
    engine.lastError = FMOD_ERR_FILE_FORMAT;
    form1->btnLoad->click();

    EXPECT_EQ(engine.calls,
              (Calls{"FMUSIC_StopSong(h5)", "FMUSIC_FreeSong(h5)",
                     "FMUSIC_LoadSong(\"/music/broken.wav\")",
                     "FSOUND_Stream_Open(\"/music/broken.wav\", 306, 0, 0)", "FSOUND_GetError()"}));
    EXPECT_EQ(boxes.shown, (std::vector<ShownMessage>{
                               errorBox(QString::fromUtf8(EngineErrorText(FMOD_ERR_FILE_FORMAT)),
                                        QString::fromUtf8("Betöltési hiba!"))}));
    EXPECT_EQ(form1->windowTitle(), "broken.wav");
    EXPECT_EQ(SongHandle, nullptr);
    EXPECT_EQ(StreamHandle, nullptr);
    EXPECT_FALSE(IsPlaying);

    // Play then starts nothing and only refreshes the frequency group.
    engine.clearCalls();
    form1->btnPlay->click();
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_GetFrequency(0)"}));
}

// A stream on channel 2 is stopped and then closed before the song loader is asked. After the load
// the flag says nothing plays, though the song handle is set.
TEST_F(PlaybackTest, LoadingAnotherFileStopsAndReleasesTheStreamFirst) {
    loadStream("/music/a.mp3", 6);
    engine.script("FSOUND_Stream_Play", 2);
    form1->btnPlay->click();
    engine.clearCalls();

    loadSong("/music/b.it", 7);
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_Stream_Stop(h6)", "FSOUND_Stream_Close(h6)",
                                   "FMUSIC_LoadSong(\"/music/b.it\")"}));
    EXPECT_EQ(SongHandle, song(7));
    EXPECT_EQ(StreamHandle, nullptr);
    EXPECT_FALSE(IsPlaying);
}

// With no earlier choice, a cancelled dialog leaves no engine call and an empty caption. The focus
// still goes to the panel, and the dialog runs exactly once.
TEST_F(PlaybackTest, ACancelledDialogBeforeAnyChoiceEmptiesTheCaptionOnly) {
    dialog().cancel();
    focusElsewhere();
    form1->btnLoad->click();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(form1->windowTitle(), "");
    EXPECT_EQ(focus(), form1->pnlSpectrum);
    EXPECT_EQ(dialog().runs, 1);
}

// The manual title change shows that a cancel rewrites the caption from the dialog's last chosen
// file. The running stream is neither stopped nor closed.
TEST_F(PlaybackTest, ACancelledDialogAfterAChoiceKeepsPlayingAndShowsTheLastChoice) {
    loadStream("/music/first.wav", 6);
    form1->btnPlay->click();
    form1->setWindowTitle("something else");
    engine.clearCalls();

    dialog().cancel();
    form1->btnLoad->click();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(IsPlaying);
    EXPECT_EQ(StreamHandle, stream(6));
    EXPECT_EQ(form1->windowTitle(), "first.wav");
}

struct StreamPlayCase {
    const char *name;
    // The volume slider's position before Play; Play always leaves it at 128.
    int volumeBefore;
    Calls expected; // without the chain rebuild
};

class StreamPlayTest : public PlaybackTest, public ::testing::WithParamInterface<StreamPlayCase> {};

// Play sends the stream to channel -1 and stores the returned 3 as StreamChannel. It sets pan and
// volume on that channel and reads 22050 as BaseFrequency. The slider moves to 22050, which makes
// its handler call SetFrequency and set FrequencySetting.
TEST_P(StreamPlayTest, StartsOnAFreeChannelResetsPanAndVolumeAndRebuildsTheChain) {
    const StreamPlayCase &c = GetParam();
    loadStream("/music/a.wav", 6);
    form1->trkVolume->setValue(c.volumeBefore);
    engine.clearCalls();
    engine.script("FSOUND_Stream_Play", 3);
    engine.script("FSOUND_GetFrequency", 22050);
    focusElsewhere();

    form1->btnPlay->click();

    EXPECT_EQ(transportCalls(engine.calls), c.expected);
    // The chain is rebuilt once, after the volume is set and before the frequency is read.
    EXPECT_EQ(countOf(engine.calls, "FSOUND_FX_Disable(-1000)"), 1);
    // std::find returns the first match, so in the "SliderMovedBack" case setVolume is the earlier
    // of the two SetVolume calls. Iterators into the same vector compare by position.
    const auto disable =
        std::find(engine.calls.begin(), engine.calls.end(), "FSOUND_FX_Disable(-1000)");
    const auto setVolume =
        std::find(engine.calls.begin(), engine.calls.end(), "FSOUND_SetVolume(3, 128)");
    const auto readFrequency =
        std::find(engine.calls.begin(), engine.calls.end(), "FSOUND_GetFrequency(3)");
    EXPECT_LT(setVolume, disable);
    EXPECT_LT(disable, readFrequency);

    EXPECT_TRUE(IsPlaying);
    EXPECT_EQ(StreamChannel, 3);
    EXPECT_EQ(BaseFrequency, 22050);
    EXPECT_EQ(form1->trkVolume->value(), 128);
    EXPECT_EQ(form1->SetFrequencyBox->title(), " Frequency 22050 ");
    EXPECT_EQ(form1->FrequencyPlbl1->text(), "22050");
    EXPECT_EQ(form1->SetFrequencyForward->value(), 22050);
    EXPECT_EQ(FrequencySetting, 22050);
    EXPECT_EQ(focus(), form1->pnlSpectrum);
    EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, StreamPlayTest,
    ::testing::Values(StreamPlayCase{"SliderAlreadyAt128",
                                     128,
                                     {"FSOUND_Stream_Play(-1, h6)", "FSOUND_SetPan(3, -1)",
                                      "FSOUND_SetVolume(3, 128)", "FSOUND_GetFrequency(3)",
                                      "FSOUND_SetFrequency(3, 22050)"}},
                      // Moving the slider back runs its handler, which sets the volume once more.
                      StreamPlayCase{"SliderMovedBack",
                                     200,
                                     {"FSOUND_Stream_Play(-1, h6)", "FSOUND_SetPan(3, -1)",
                                      "FSOUND_SetVolume(3, 128)", "FSOUND_SetVolume(3, 128)",
                                      "FSOUND_GetFrequency(3)", "FSOUND_SetFrequency(3, 22050)"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Playing a song leaves the volume slider at 200 and makes no pan, volume or effect call.
TEST_F(PlaybackTest, ASongPlaysWithoutTouchingPanVolumeOrTheChain) {
    loadSong("/music/tune.mod", 5);
    form1->trkVolume->setValue(200);
    engine.clearCalls();

    form1->btnPlay->click();

    // No stream was ever played: the frequency group addresses channel 0.
    EXPECT_EQ(engine.calls, (Calls{"FMUSIC_PlaySong(h5)", "FSOUND_GetFrequency(0)",
                                   "FSOUND_SetFrequency(0, 44100)"}));
    EXPECT_TRUE(IsPlaying);
    EXPECT_EQ(form1->trkVolume->value(), 200);
    EXPECT_EQ(form1->SetFrequencyBox->title(), " Frequency 44100 ");
}

// The running stream is stopped before it is played again, and StreamChannel takes the new channel
// 5 in place of 3.
TEST_F(PlaybackTest, PlayWhilePlayingStopsFirstAndTakesTheNewChannel) {
    loadStream("/music/a.wav", 6);
    engine.script("FSOUND_Stream_Play", 3);
    form1->btnPlay->click();
    engine.clearCalls();
    engine.script("FSOUND_Stream_Play", 5);

    form1->btnPlay->click();

    const Calls calls = transportCalls(engine.calls);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "FSOUND_Stream_Stop(h6)");
    EXPECT_EQ(calls[1], "FSOUND_Stream_Play(-1, h6)");
    EXPECT_EQ(StreamChannel, 5);
    EXPECT_TRUE(IsPlaying);
}

// A PlaySong result of 0 triggers GetError and a box titled "Play song". The flag stays false and
// the song handle is kept. The frequency group is still refreshed afterwards.
TEST_F(PlaybackTest, ASongThatDoesNotStartIsReportedAndKept) {
    loadSong("/music/tune.s3m", 5);
    engine.clearCalls();
    engine.script("FMUSIC_PlaySong", 0);
    engine.lastError = FMOD_ERR_PLAY;

    form1->btnPlay->click();

    EXPECT_EQ(engine.calls, (Calls{"FMUSIC_PlaySong(h5)", "FSOUND_GetError()",
                                   "FSOUND_GetFrequency(0)", "FSOUND_SetFrequency(0, 44100)"}));
    EXPECT_EQ(boxes.shown, (std::vector<ShownMessage>{errorBox(
                               QString::fromUtf8(EngineErrorText(FMOD_ERR_PLAY)), "Play song")}));
    EXPECT_FALSE(IsPlaying);
    EXPECT_EQ(SongHandle, song(5));
}

// A channel of -1 is stored as it is, so the frequency calls address -1. No pan or volume call is
// made, and the slider stays at 50.
TEST_F(PlaybackTest, AStreamThatDoesNotStartIsReportedAndItsChannelKept) {
    loadStream("/music/a.wav", 6);
    form1->trkVolume->setValue(50);
    engine.clearCalls();
    engine.script("FSOUND_Stream_Play", -1);
    engine.lastError = FMOD_ERR_CHANNEL_ALLOC;

    form1->btnPlay->click();

    EXPECT_EQ(engine.calls, (Calls{"FSOUND_Stream_Play(-1, h6)", "FSOUND_GetError()",
                                   "FSOUND_GetFrequency(-1)", "FSOUND_SetFrequency(-1, 44100)"}));
    EXPECT_EQ(boxes.shown,
              (std::vector<ShownMessage>{errorBox(
                  QString::fromUtf8(EngineErrorText(FMOD_ERR_CHANNEL_ALLOC)), "Play stream")}));
    EXPECT_FALSE(IsPlaying);
    EXPECT_EQ(StreamChannel, -1);
    EXPECT_EQ(StreamHandle, stream(6));
    EXPECT_EQ(form1->trkVolume->value(), 50);
}

struct FrequencyCase {
    const char *name;
    // Slider position set before Play.
    int sliderBefore;
    // What GetFrequency is scripted to return; it becomes BaseFrequency and the group title.
    int channelFrequency;
    Calls expected;
    // Expected label text; it equals the slider value only when the slider moved.
    const char *label;
    int position;
};

class FrequencyClampTest : public PlaybackTest,
                           public ::testing::WithParamInterface<FrequencyCase> {};

// The cases show the slider's range as 100 to 132300. A channel frequency of 200000 with the
// slider at 44100 moves the slider to 132300, whose handler calls SetFrequency and sets the label
// to "132300". With the slider already at 132300, QSlider emits no change, so no SetFrequency
// follows and the label keeps the raw "200000".
TEST_P(FrequencyClampTest, TheSliderStopsAtItsBoundsAndTheGroupShowsTheTrueFrequency) {
    const FrequencyCase &c = GetParam();
    form1->SetFrequencyForward->setValue(c.sliderBefore);
    engine.clearCalls();
    engine.script("FSOUND_GetFrequency", c.channelFrequency);

    form1->btnPlay->click();

    EXPECT_EQ(engine.calls, c.expected);
    EXPECT_EQ(form1->SetFrequencyBox->title(), QString(" Frequency %1 ").arg(c.channelFrequency));
    EXPECT_EQ(form1->FrequencyPlbl1->text(), c.label);
    EXPECT_EQ(form1->SetFrequencyForward->value(), c.position);
    EXPECT_EQ(BaseFrequency, c.channelFrequency);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, FrequencyClampTest,
    ::testing::Values(
        FrequencyCase{"AboveMovesToTheTop",
                      44100,
                      200000,
                      {"FSOUND_GetFrequency(0)", "FSOUND_SetFrequency(0, 132300)"},
                      "132300",
                      132300},
        FrequencyCase{
            "AboveWhileAtTheTop", 132300, 200000, {"FSOUND_GetFrequency(0)"}, "200000", 132300},
        FrequencyCase{"BelowMovesToTheBottom",
                      44100,
                      50,
                      {"FSOUND_GetFrequency(0)", "FSOUND_SetFrequency(0, 100)"},
                      "100",
                      100},
        FrequencyCase{"BelowWhileAtTheBottom", 100, 50, {"FSOUND_GetFrequency(0)"}, "50", 100},
        FrequencyCase{"Negative", 100, -1, {"FSOUND_GetFrequency(0)"}, "-1", 100}),
    [](const auto &info) { return std::string(info.param.name); });

// Play read 200000, so the slider sits at 132300. Reset moves it to the clamped base, which is the
// same value, so no handler runs, no engine call is made and the focus stays on btnLoad.
TEST_F(PlaybackTest, FrequencyResetAtTheBaseFrequencyDoesNothing) {
    engine.script("FSOUND_GetFrequency", 200000);
    form1->btnPlay->click();
    focusElsewhere();
    engine.clearCalls();

    form1->btnFrequencyReset->click();

    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(focus(), form1->btnLoad);
    EXPECT_EQ(form1->FrequencyPlbl1->text(), "132300");
}

// Reset returns the slider from 30000 to 132300, the 200000 base clamped to the top. Only the
// slider handler's SetFrequency on channel 4 reaches the engine, and the title keeps the unclamped
// base.
TEST_F(PlaybackTest, FrequencyResetMovesTheSliderBackToTheClampedBase) {
    loadStream("/music/a.wav", 6);
    engine.script("FSOUND_Stream_Play", 4);
    engine.script("FSOUND_GetFrequency", 200000);
    form1->btnPlay->click();
    form1->SetFrequencyForward->setValue(30000);
    engine.clearCalls();

    form1->btnFrequencyReset->click();

    EXPECT_EQ(engine.calls, (Calls{"FSOUND_SetFrequency(4, 132300)"}));
    EXPECT_EQ(form1->FrequencyPlbl1->text(), "132300");
    EXPECT_EQ(FrequencySetting, 132300);
    EXPECT_EQ(form1->SetFrequencyBox->title(), " Frequency 200000 ");
}

// The handler addresses the stream's channel 4 and records the position in FrequencySetting. The
// title keeps the base of 44100 read at Play.
TEST_F(PlaybackTest, MovingTheFrequencySliderSetsTheChannelAndRecordsThePosition) {
    loadStream("/music/a.wav", 6);
    engine.script("FSOUND_Stream_Play", 4);
    form1->btnPlay->click();
    engine.clearCalls();
    focusElsewhere();

    form1->SetFrequencyForward->setValue(12345);

    EXPECT_EQ(engine.calls, (Calls{"FSOUND_SetFrequency(4, 12345)"}));
    EXPECT_EQ(form1->FrequencyPlbl1->text(), "12345");
    EXPECT_EQ(form1->SetFrequencyBox->title(), " Frequency 44100 ");
    EXPECT_EQ(FrequencySetting, 12345);
    EXPECT_EQ(focus(), form1->pnlSpectrum);

    // The program itself may ask again, without a sender.
    engine.clearCalls();
    form1->FrequencyChange(nullptr);
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_SetFrequency(4, 12345)"}));
}

// The two moves produce a single SetVolume(9, 255), so only one of them reaches the engine, and it
// addresses the stream's channel 9.
TEST_F(PlaybackTest, TheChannelVolumeSliderSetsTheStreamChannel) {
    loadStream("/music/a.wav", 6);
    engine.script("FSOUND_Stream_Play", 9);
    form1->btnPlay->click();
    engine.clearCalls();
    focusElsewhere();

    form1->trkVolume->setValue(300);
    form1->trkVolume->setValue(255);

    EXPECT_EQ(engine.calls, (Calls{"FSOUND_SetVolume(9, 255)"}));
    EXPECT_EQ(focus(), form1->pnlSpectrum);
}

// IsPlaying is set by hand. With no song or stream loaded, Stop makes no engine call and only
// clears the flag.
TEST_F(PlaybackTest, StopWithNothingLoadedOnlyClearsThePlayingFlag) {
    IsPlaying = true;
    focusElsewhere();
    form1->btnStop->click();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_FALSE(IsPlaying);
    EXPECT_EQ(focus(), form1->pnlSpectrum);
}

// Stop only stops the stream; it never closes it. StreamHandle therefore still holds h6, which the
// next Play starts again.
TEST_F(PlaybackTest, StopKeepsTheHandleSoPlayStartsTheSameFileAgain) {
    loadStream("/music/a.wav", 6);
    form1->btnPlay->click();
    engine.clearCalls();

    form1->btnStop->click();
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_Stream_Stop(h6)"}));
    EXPECT_FALSE(IsPlaying);

    engine.clearCalls();
    form1->btnPlay->click();
    EXPECT_EQ(transportCalls(engine.calls).front(), "FSOUND_Stream_Play(-1, h6)");
}
