// Placeholder until the real engine lands: an engine with no output that refuses everything.
#include "engine.h"

namespace engine {
namespace {
// Accepts every setup call without doing anything. Every playback, stream, effect, volume and
// offline call fails and records an uninitialised error code. GetError reports the last code until
// SetError replaces it.
class StubEngine final : public Engine {
    // The last code set by fail() or SetError; starts at 0.
    int error_ = 0;
    // 512 zeros handed out by DspGetSpectrum. Nothing writes them, so the spectrum reads as
    // silence.
    float spectrum_[512] = {};
    // Returns false so boolean methods can return it directly. Other methods call it and then
    // return their own failure value: nullptr, -1 or 0.
    bool fail() { error_ = FMOD_ERR_UNINITIALIZED; return false; }

  public:
    float GetVersion() override { return FMOD_VERSION; }
    bool SetOutput(int) override { return true; }
    bool SetDriver(int) override { return true; }
    bool SetMixer(int) override { return true; }
    bool SetHWND(void *) override { return true; }
    bool SetBufferSize(int) override { return true; }
    bool Init(int, int, unsigned) override { return true; }
    void Close() override {}
    int GetError() override { return error_; }
    void SetError(int code) override { error_ = code; }
    FMUSIC_MODULE *LoadSong(const char *) override { fail(); return nullptr; }
    bool PlaySong(FMUSIC_MODULE *) override { return fail(); }
    bool StopSong(FMUSIC_MODULE *) override { return fail(); }
    bool FreeSong(FMUSIC_MODULE *) override { return fail(); }
    FSOUND_STREAM *StreamOpen(const char *, unsigned, int, int) override { fail(); return nullptr; }
    int StreamPlay(int, FSOUND_STREAM *) override { fail(); return -1; }
    bool StreamStop(FSOUND_STREAM *) override { return fail(); }
    bool StreamClose(FSOUND_STREAM *) override { return fail(); }
    bool SetPan(int, int) override { return fail(); }
    bool SetVolume(int, int) override { return fail(); }
    bool SetFrequency(int, int) override { return fail(); }
    int GetFrequency(int) override { fail(); return 0; }
    bool SetPaused(int, bool) override { return fail(); }
    int FxEnable(int, unsigned) override { fail(); return -1; }
    bool FxDisable(int) override { return fail(); }
    bool FxSetParamEQ(int, float, float, float) override { return fail(); }
    bool FxSetChorus(int, float, float, float, float, int, float, int) override { return fail(); }
    bool FxSetFlanger(int, float, float, float, float, int, float, int) override { return fail(); }
    bool FxSetEcho(int, float, float, float, float, int) override { return fail(); }
    bool FxSetGargle(int, int, int) override { return fail(); }
    bool FxSetI3DL2Reverb(int, int, int, float, float, float, int, float, int, float, float, float,
                          float) override {
        return fail();
    }
    // Returns null without recording an error, unlike the other failing calls.
    FSOUND_DSPUNIT *DspGetFFTUnit() override { return nullptr; }
    bool DspSetActive(FSOUND_DSPUNIT *, bool) override { return fail(); }
    float *DspGetSpectrum() override { return spectrum_; }
    bool SetOutputVolume(unsigned short, unsigned short) override { return fail(); }
    bool GetOutputVolume(unsigned short *, unsigned short *) override { return fail(); }
    bool RenderOffline(float *, int) override { return fail(); }
};
} // namespace

// A function-local static, so every caller shares one StubEngine and its error code from the first
// call on.
Engine &realEngine() {
    static StubEngine engine;
    return engine;
}
} // namespace engine
