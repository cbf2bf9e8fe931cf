// The real engine's answers to wrong use: every operation before Init, with dead or made-up
// handles, with channels that do not exist or play nothing, and the set-up calls after Init. None
// of them may crash; each fails with the documented code.
#include "fmod.h"
#include "offline_engine.h"
#include "scoped_environment.h"
#include "synthetic_sources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

using namespace testing_support;

namespace {

// Pairs a printable name with a call that returns true on failure. Each test then checks both that
// the call failed and which code FSOUND_GetError holds afterwards.
struct Case {
    const char *name;
    std::function<bool()> call; // true when the call reported failure
};

// Leaves FSOUND_GetError() at a code other than `code`, so that a check after the next call reads
// that call's own code and not one left over from an earlier call.
void setErrorOtherThan(int code) {
    // For any code except invalid-parameter, a null output-volume query sets invalid-parameter,
    // which differs from the code about to be checked.
    if (code != FMOD_ERR_INVALID_PARAM) {
        FSOUND_GetOutputVolume(nullptr, nullptr); // always refused as invalid
    } else {
        // Invalid-parameter needs another code. After Init, the stop sets invalid and SetDriver(0)
        // then overwrites it with busy. Before Init, the stop sets uninitialised and the accepted
        // SetDriver leaves it there. Either way the result is not invalid-parameter.
        FSOUND_Stream_Stop(nullptr); // uninitialised before Init, invalid after it
        FSOUND_SetDriver(0);         // busy after Init; before it, accepted and changes nothing
    }
    // A fatal assertion inside this void helper only returns from the helper. The calling test
    // keeps running, but the failure is recorded.
    ASSERT_NE(FSOUND_GetError(), code);
}

// A non-null address that no open or load returned. The tests expect calls given it to be refused,
// not to crash.
FSOUND_STREAM *const kMadeUpStream = reinterpret_cast<FSOUND_STREAM *>(0x12345670);
FMUSIC_MODULE *const kMadeUpSong = reinterpret_cast<FMUSIC_MODULE *>(0x12345670);

// Every operation that needs an initialised engine, each called with otherwise harmless arguments.
std::vector<Case> operationsNeedingInit(FSOUND_STREAM *stream, FMUSIC_MODULE *song) {
    // Static, so the capture-free lambda can use it and it outlives the returned vector. 64 floats
    // hold the 32 frames rendered below at two interleaved channels each.
    static float buffer[64];
    return {
        {"FMUSIC_LoadSong", [] { return FMUSIC_LoadSong("sine:1000:44100:100") == nullptr; }},
        {"FMUSIC_PlaySong", [=] { return !FMUSIC_PlaySong(song); }},
        {"FMUSIC_StopSong", [=] { return !FMUSIC_StopSong(song); }},
        {"FMUSIC_FreeSong", [=] { return !FMUSIC_FreeSong(song); }},
        {"FSOUND_Stream_Open",
         [] { return FSOUND_Stream_Open("sine:1000:44100:100", 0, 0, 0) == nullptr; }},
        {"FSOUND_Stream_Play", [=] { return FSOUND_Stream_Play(FSOUND_FREE, stream) == -1; }},
        {"FSOUND_Stream_Stop", [=] { return !FSOUND_Stream_Stop(stream); }},
        {"FSOUND_Stream_Close", [=] { return !FSOUND_Stream_Close(stream); }},
        {"FSOUND_SetPan", [] { return !FSOUND_SetPan(0, 128); }},
        {"FSOUND_SetVolume", [] { return !FSOUND_SetVolume(0, 128); }},
        {"FSOUND_SetFrequency", [] { return !FSOUND_SetFrequency(0, 22050); }},
        {"FSOUND_GetFrequency", [] { return FSOUND_GetFrequency(0) == 0; }},
        {"FSOUND_SetPaused channel", [] { return !FSOUND_SetPaused(0, 1); }},
        {"FSOUND_SetPaused system", [] { return !FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 1); }},
        {"FSOUND_FX_Enable",
         [] { return FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_ECHO) == -1; }},
        {"FSOUND_FX_Disable", [] { return !FSOUND_FX_Disable(FSOUND_SYSTEMCHANNEL); }},
        {"FSOUND_FX_SetParamEQ", [] { return !FSOUND_FX_SetParamEQ(0, 1000, 12, 0); }},
        {"FSOUND_FX_SetChorus", [] { return !FSOUND_FX_SetChorus(0, 50, 10, 25, 1.1f, 1, 16, 3); }},
        {"FSOUND_FX_SetFlanger",
         [] { return !FSOUND_FX_SetFlanger(0, 50, 100, -50, 0.25f, 1, 2, 2); }},
        {"FSOUND_FX_SetEcho", [] { return !FSOUND_FX_SetEcho(0, 50, 50, 500, 500, 0); }},
        {"FSOUND_FX_SetGargle", [] { return !FSOUND_FX_SetGargle(0, 20, 0); }},
        {"FSOUND_FX_SetI3DL2Reverb",
         [] {
             return !FSOUND_FX_SetI3DL2Reverb(0, -1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200,
                                              0.011f, 100, 100, 5000);
         }},
        {"FSOUND_RenderOffline", [] { return !FSOUND_RenderOffline(buffer, 32); }},
    };
}

class RealEngineContract : public ::testing::Test {
  protected:
    // Closing first means every test starts uninitialised, whatever the test before it left
    // behind.
    void SetUp() override { FSOUND_Close(); }
    void TearDown() override {
        FSOUND_Close();
        // Puts the output back to DSOUND after closing, so a test that switched output does not
        // change the next one's starting state.
        FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
    }
    SyntheticSources sources;
};

TEST_F(RealEngineContract, ReportsAVersionTheProgramAccepts) {
    // 3.75 is the oldest engine version the program accepts.
    EXPECT_GE(FSOUND_GetVersion(), 3.75f);
}

TEST_F(RealEngineContract, EveryOperationBeforeInitFailsAsUninitialised) {
    // The made-up handles show that, before Init, the uninitialised code is reported even where a
    // handle check would also fail.
    for (const auto &op : operationsNeedingInit(kMadeUpStream, kMadeUpSong)) {
        setErrorOtherThan(FMOD_ERR_UNINITIALIZED);
        EXPECT_TRUE(op.call()) << op.name;
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED) << op.name;
    }
}

TEST_F(RealEngineContract, SetUpCallsAreRefusedAsBusyAfterInit) {
    OfflineEngine engine;
    ASSERT_TRUE(engine.ok);
    // The set-up calls use valid arguments, and a second Init is included. While an engine is
    // initialised, each must be refused as busy.
    const std::vector<Case> setUp = {
        {"FSOUND_SetOutput", [] { return !FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND); }},
        {"FSOUND_SetDriver", [] { return !FSOUND_SetDriver(0); }},
        {"FSOUND_SetMixer", [] { return !FSOUND_SetMixer(FSOUND_MIXER_QUALITY_AUTODETECT); }},
        {"FSOUND_SetHWND", [] { return !FSOUND_SetHWND(nullptr); }},
        {"FSOUND_SetBufferSize", [] { return !FSOUND_SetBufferSize(250); }},
        {"FSOUND_Init", [] { return !FSOUND_Init(44100, 32, 0); }},
    };
    for (const auto &op : setUp) {
        setErrorOtherThan(FMOD_ERR_BUSY);
        EXPECT_TRUE(op.call()) << op.name;
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_BUSY) << op.name;
    }
    // Close returns to the uninitialised state: set-up works again.
    FSOUND_Close();
    // These values differ from the ones refused above: non-realtime output, a non-null window
    // handle, and 128 channels with flags 6 (GLOBALFOCUS | ENABLESYSTEMCHANNELFX). They show that
    // Close truly reopened set-up.
    EXPECT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME));
    EXPECT_TRUE(FSOUND_SetDriver(0));
    EXPECT_TRUE(FSOUND_SetMixer(FSOUND_MIXER_QUALITY_AUTODETECT));
    EXPECT_TRUE(FSOUND_SetHWND(reinterpret_cast<void *>(0x1234)));
    EXPECT_TRUE(FSOUND_Init(44100, 128, 6));
}

TEST_F(RealEngineContract, SetUpValuesOutOfRangeAreInvalid) {
    // The limits probed: output 7, driver 3, mixer -1 and 99, a 0 ms buffer, rate 0, and 0 or 129
    // channels. 128 channels is accepted elsewhere, so 129 is just past the top.
    const std::vector<Case> bad = {
        {"output 7", [] { return !FSOUND_SetOutput(7); }},
        {"driver 3", [] { return !FSOUND_SetDriver(3); }},
        {"mixer -1", [] { return !FSOUND_SetMixer(-1); }},
        {"mixer 99", [] { return !FSOUND_SetMixer(99); }},
        {"buffer 0 ms", [] { return !FSOUND_SetBufferSize(0); }},
        {"rate 0", [] { return !FSOUND_Init(0, 32, 0); }},
        {"no channels", [] { return !FSOUND_Init(44100, 0, 0); }},
        {"129 channels", [] { return !FSOUND_Init(44100, 129, 0); }},
    };
    FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME);
    for (const auto &op : bad) {
        // No engine is initialised here, so the helper's stop leaves uninitialised and the
        // accepted SetDriver keeps it.
        setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
        EXPECT_TRUE(op.call()) << op.name;
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM) << op.name;
    }
}

TEST_F(RealEngineContract, DeadAndMadeUpHandlesAreRefusedWithoutACrash) {
    OfflineEngine engine;
    ASSERT_TRUE(engine.ok);
    // Opening then closing, and loading then freeing, keep pointers that were real handles but are
    // now released.
    FSOUND_STREAM *closed = FSOUND_Stream_Open("sine:1000:44100:1000", 0, 0, 0);
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(FSOUND_Stream_Close(closed));
    FMUSIC_MODULE *freed = FMUSIC_LoadSong("sine:1000:44100:1000");
    ASSERT_NE(freed, nullptr);
    ASSERT_TRUE(FMUSIC_FreeSong(freed));

    // Four handle kinds are tried: null, made up, released, and released handles of the other
    // kind. In the last, a freed song is passed as a stream and a closed stream as a song.
    const std::pair<const char *, std::pair<FSOUND_STREAM *, FMUSIC_MODULE *>> handles[] = {
        {"null", {nullptr, nullptr}},
        {"made up", {kMadeUpStream, kMadeUpSong}},
        {"released", {closed, freed}},
        {"other kind",
         {reinterpret_cast<FSOUND_STREAM *>(freed), reinterpret_cast<FMUSIC_MODULE *>(closed)}},
    };
    for (const auto &[label, h] : handles) {
        // Unpacked per handle pair so each lambda captures its own stream and song by copy.
        auto [stream, song] = h;
        const std::vector<Case> ops = {
            {"FSOUND_Stream_Play", [=] { return FSOUND_Stream_Play(FSOUND_FREE, stream) == -1; }},
            {"FSOUND_Stream_Stop", [=] { return !FSOUND_Stream_Stop(stream); }},
            {"FSOUND_Stream_Close", [=] { return !FSOUND_Stream_Close(stream); }},
            {"FMUSIC_PlaySong", [=] { return !FMUSIC_PlaySong(song); }},
            {"FMUSIC_StopSong", [=] { return !FMUSIC_StopSong(song); }},
            {"FMUSIC_FreeSong", [=] { return !FMUSIC_FreeSong(song); }},
        };
        for (const auto &op : ops) {
            setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
            EXPECT_TRUE(op.call()) << op.name << " with a " << label << " handle";
            EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM) << op.name << " / " << label;
        }
    }
    setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
    // A null name is a caller error, reported as invalid-parameter rather than as a file not
    // found.
    EXPECT_EQ(FSOUND_Stream_Open(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMUSIC_LoadSong(nullptr), nullptr);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
}

TEST_F(RealEngineContract, HandlesFromBeforeCloseAreDeadAfterIt) {
    FSOUND_STREAM *stream = nullptr;
    {
        // The block ends this first engine. The second engine started below must not accept the
        // stream opened in the first.
        OfflineEngine engine;
        ASSERT_TRUE(engine.ok);
        stream = FSOUND_Stream_Open("sine:1000:44100:1000", 0, 0, 0);
        ASSERT_NE(stream, nullptr);
    }
    OfflineEngine again;
    ASSERT_TRUE(again.ok);
    setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), -1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
}

TEST_F(RealEngineContract, ChannelsThatDoNotExistOrPlayNothingAreInvalid) {
    // Eight channels means indices 0 to 7 exist. The stream plays on channel 3, which is therefore
    // the only busy one.
    OfflineEngine engine(8);
    ASSERT_TRUE(engine.ok);
    FSOUND_STREAM *stream = FSOUND_Stream_Open("sine:1000:44100:100000", 0, 0, 0);
    ASSERT_EQ(FSOUND_Stream_Play(3, stream), 3);

    // -1000 is FSOUND_SYSTEMCHANNEL and -1 is FSOUND_FREE. Channels 0 and 7 exist but play
    // nothing. 8, 128 and 100000 lie past the eight channels.
    for (int channel : {-1000, -2, -1, 0, 7, 8, 128, 100000}) {
        const std::vector<Case> ops = {
            {"FSOUND_SetPan", [=] { return !FSOUND_SetPan(channel, 128); }},
            {"FSOUND_SetVolume", [=] { return !FSOUND_SetVolume(channel, 100); }},
            {"FSOUND_SetFrequency", [=] { return !FSOUND_SetFrequency(channel, 22050); }},
            {"FSOUND_GetFrequency", [=] { return FSOUND_GetFrequency(channel) == 0; }},
            {"FSOUND_SetPaused",
             [=] { return channel == FSOUND_SYSTEMCHANNEL || !FSOUND_SetPaused(channel, 1); }},
            {"FSOUND_Stream_Play",
             [=] { return channel == FSOUND_FREE || FSOUND_Stream_Play(channel, stream) == -1; }},
        };
        for (const auto &op : ops) {
            if (channel == FSOUND_SYSTEMCHANNEL && std::string(op.name) == "FSOUND_SetPaused")
                continue;
            // Playing a stream on FSOUND_FREE or on the idle channels 0 and 7 is a valid request,
            // so those combinations are not expected to fail.
            if ((channel == FSOUND_FREE || channel == 0 || channel == 7) &&
                std::string(op.name) == "FSOUND_Stream_Play") {
                continue;
            }
            setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
            EXPECT_TRUE(op.call()) << op.name << " on channel " << channel;
            EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM) << op.name << " / " << channel;
        }
    }
    // The playing channel accepts all of them, and refuses values out of range.
    EXPECT_TRUE(FSOUND_SetPan(3, FSOUND_STEREOPAN));
    EXPECT_TRUE(FSOUND_SetVolume(3, 255));
    EXPECT_TRUE(FSOUND_SetFrequency(3, 132300));
    EXPECT_EQ(FSOUND_GetFrequency(3), 132300);
    // Volume takes 0 to 255, and pan takes 0 to 255 plus -1. So 256, -1 volume and -2 pan are
    // refused, as is a zero frequency.
    for (const auto &op : std::vector<Case>{
             {"volume 256", [] { return !FSOUND_SetVolume(3, 256); }},
             {"volume -1", [] { return !FSOUND_SetVolume(3, -1); }},
             {"pan 256", [] { return !FSOUND_SetPan(3, 256); }},
             {"pan -2", [] { return !FSOUND_SetPan(3, -2); }},
             {"frequency 0", [] { return !FSOUND_SetFrequency(3, 0); }},
         }) {
        setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
        EXPECT_TRUE(op.call()) << op.name;
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM) << op.name;
    }
}

TEST_F(RealEngineContract, EffectsNeedTheSystemChannelAndTheInitFlag) {
    {
        // This Init omits ENABLESYSTEMCHANNELFX, so enabling and disabling effects on the system
        // channel are both invalid.
        OfflineEngine withoutFx(8, FSOUND_INIT_GLOBALFOCUS);
        ASSERT_TRUE(withoutFx.ok);
        setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
        EXPECT_EQ(FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_ECHO), -1);
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
        setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
        EXPECT_FALSE(FSOUND_FX_Disable(FSOUND_SYSTEMCHANNEL));
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    }
    OfflineEngine engine(8, FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX);
    ASSERT_TRUE(engine.ok);
    setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
    // Even with the flag, effects are refused on an ordinary channel, for an unknown effect type
    // (99), and for an effect id never returned (987654).
    EXPECT_EQ(FSOUND_FX_Enable(0, FSOUND_FX_ECHO), -1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, 99), -1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
    EXPECT_FALSE(FSOUND_FX_SetEcho(987654, 50, 50, 500, 500, 0));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    // Two enables on the system channel must yield two different non-negative ids.
    const int a = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_ECHO);
    const int b = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_PARAMEQ);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(FSOUND_FX_Disable(FSOUND_SYSTEMCHANNEL));
}

TEST_F(RealEngineContract, SpectrumUnitAndArrayAreStableForTheWholeRun) {
    // The spectrum array and FFT unit are available before any Init. They must keep the same
    // addresses through Init and after the engine closes.
    float *before = FSOUND_DSP_GetSpectrum();
    FSOUND_DSPUNIT *unit = FSOUND_DSP_GetFFTUnit();
    ASSERT_NE(before, nullptr);
    ASSERT_NE(unit, nullptr);
    {
        OfflineEngine engine;
        ASSERT_TRUE(engine.ok);
        EXPECT_EQ(FSOUND_DSP_GetFFTUnit(), unit);
        EXPECT_TRUE(FSOUND_DSP_SetActive(unit, 1));
        EXPECT_EQ(FSOUND_DSP_GetSpectrum(), before);
        setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
        // An arbitrary unit address is refused as invalid-parameter, and so is a null unit.
        EXPECT_FALSE(FSOUND_DSP_SetActive(reinterpret_cast<FSOUND_DSPUNIT *>(0x40), 1));
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
        EXPECT_FALSE(FSOUND_DSP_SetActive(nullptr, 0));
        EXPECT_TRUE(FSOUND_DSP_SetActive(unit, 0));
    }
    EXPECT_EQ(FSOUND_DSP_GetSpectrum(), before);
}

TEST_F(RealEngineContract, OutputVolumeReadsBackAndRefusesNullPointers) {
    unsigned short left = 0, right = 0;
    // Before Init both sides read full scale, 65535. A setting reads back per side, and the last
    // line restores full scale for later tests.
    ASSERT_TRUE(FSOUND_GetOutputVolume(&left, &right));
    EXPECT_EQ(left, 65535);
    EXPECT_EQ(right, 65535);
    EXPECT_TRUE(FSOUND_SetOutputVolume(1000, 40000));
    ASSERT_TRUE(FSOUND_GetOutputVolume(&left, &right));
    EXPECT_EQ(left, 1000);
    EXPECT_EQ(right, 40000);
    setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
    // One null pointer is enough for the query to be refused.
    EXPECT_FALSE(FSOUND_GetOutputVolume(nullptr, &right));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    FSOUND_SetOutputVolume(65535, 65535);
}

TEST_F(RealEngineContract, RenderOfflineNeedsTheNonRealTimeOutputAndABuffer) {
    float buffer[64];
    {
        OfflineEngine engine;
        ASSERT_TRUE(engine.ok);
        setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
        // A null buffer is invalid and a negative frame count is refused. Zero frames is accepted
        // as an empty render.
        EXPECT_FALSE(FSOUND_RenderOffline(nullptr, 32));
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
        EXPECT_FALSE(FSOUND_RenderOffline(buffer, -1));
        EXPECT_TRUE(FSOUND_RenderOffline(buffer, 0));
    }
    // A realtime NOSOUND engine is initialised here and closed by TearDown. On it, offline
    // rendering is refused as invalid-parameter.
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND));
    ASSERT_TRUE(FSOUND_Init(44100, 8, 0));
    setErrorOtherThan(FMOD_ERR_INVALID_PARAM);
    EXPECT_FALSE(FSOUND_RenderOffline(buffer, 32));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
}

TEST_F(RealEngineContract, NoFreeChannelIsAChannelAllocationError) {
    // With two channels, free channels go to the lowest index. a gets 0 and b gets 1, c finds
    // none, and after a stops c gets 0.
    OfflineEngine engine(2);
    ASSERT_TRUE(engine.ok);
    FSOUND_STREAM *a = FSOUND_Stream_Open("sine:1000:44100:100000", 0, 0, 0);
    FSOUND_STREAM *b = FSOUND_Stream_Open("sine:1000:44100:100000", 0, 0, 0);
    FSOUND_STREAM *c = FSOUND_Stream_Open("sine:1000:44100:100000", 0, 0, 0);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, a), 0);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, b), 1);
    setErrorOtherThan(FMOD_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, c), -1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_CHANNEL_ALLOC);
    // Stopping one frees its channel.
    EXPECT_TRUE(FSOUND_Stream_Stop(a));
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, c), 0);
}

TEST_F(RealEngineContract, LoaderRefusalsPassTheirCodeAndLeaveNothingBehind) {
    OfflineEngine engine(2);
    ASSERT_TRUE(engine.ok);
    // A name the loaders cannot find is reported as file-not-found by both the stream and the song
    // loader.
    setErrorOtherThan(FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(FSOUND_Stream_Open("no-such-thing", 0, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_NOTFOUND);
    setErrorOtherThan(FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(FMUSIC_LoadSong("no-such-thing"), nullptr);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_NOTFOUND);
    // Both channels are still free.
    FSOUND_STREAM *s = FSOUND_Stream_Open("sine:1000:44100:1000", 0, 0, 0);
    FSOUND_STREAM *t = FSOUND_Stream_Open("sine:1000:44100:1000", 0, 0, 0);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, s), 0);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, t), 1);
}

TEST(RealEngineOutput, InitWithoutAnyAudioDeviceFailsQuicklyWithTheInitError) {
    // Two environments without a device are tried: an unknown SDL audio driver, and the PulseAudio
    // driver pointed at a server socket that does not exist.
    const std::vector<std::vector<std::pair<const char *, const char *>>> noDevice = {
        {{"SDL_AUDIODRIVER", "velmorinth-no-such-driver"},
         {"PULSE_SERVER", "unix:/nonexistent/velmorinth"}},
        {{"SDL_AUDIODRIVER", "pulseaudio"}, {"PULSE_SERVER", "unix:/nonexistent/velmorinth"}},
    };
    for (const auto &settings : noDevice) {
        // Closing first makes the SetOutput below a set-up call that is allowed.
        FSOUND_Close();
        ScopedEnvironment environment;
        std::string label;
        for (const auto &[name, value] : settings) {
            environment.set(name, value);
            label += std::string(name) + "=" + value + " ";
        }
        ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
        const auto start = std::chrono::steady_clock::now();
        setErrorOtherThan(FMOD_ERR_INIT);
        EXPECT_FALSE(FSOUND_Init(44100, 128, 6)) << label;
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INIT) << label;
        // A missing device must fail within 10 seconds, not wait on the server.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << label;
        // Still uninitialised: set-up calls are allowed, playback calls are not.
        EXPECT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME)) << label;
        setErrorOtherThan(FMOD_ERR_UNINITIALIZED);
        // The engine is still uninitialised, so even a name that cannot exist ("x") is refused as
        // uninitialised rather than not found.
        EXPECT_EQ(FSOUND_Stream_Open("x", 0, 0, 0), nullptr);
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED) << label;
    }
    FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
}

} // namespace
