// An engine that logs every call with its arguments, in order, and answers from a script.
// Install it with engine::setCurrent(&fake) (RecordingEngineScope does this for a test's lifetime).
#pragma once

#include "api/engine.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

class RecordingEngine : public engine::Engine {
  public:
    RecordingEngine();

    // Every call so far, as "Name(arg, arg)": ints in decimal, floats with %g at 9 digits,
    // handles as h<N>, null as 0.
    std::vector<std::string> calls;
    void clearCalls() { calls.clear(); }
    // Calls whose name starts with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string &prefix) const;

    // Scripted results, taken in order per operation name (e.g. "FSOUND_FX_Enable"); when a
    // queue is empty the default for that name is returned.
    void script(const std::string &name, double result) { scripted[name].push_back(result); }
    void setDefault(const std::string &name, double result) { defaults[name] = result; }

    int lastError = 0;
    float spectrum[512] = {};

    float GetVersion() override;
    bool SetOutput(int outputType) override;
    bool SetDriver(int driver) override;
    bool SetMixer(int mixer) override;
    bool SetHWND(void *hwnd) override;
    bool SetBufferSize(int lenMs) override;
    bool Init(int mixRate, int maxSoftwareChannels, unsigned flags) override;
    void Close() override;
    int GetError() override;
    void SetError(int code) override { lastError = code; }
    FMUSIC_MODULE *LoadSong(const char *name) override;
    bool PlaySong(FMUSIC_MODULE *mod) override;
    bool StopSong(FMUSIC_MODULE *mod) override;
    bool FreeSong(FMUSIC_MODULE *mod) override;
    FSOUND_STREAM *StreamOpen(const char *name, unsigned mode, int offset, int length) override;
    int StreamPlay(int channel, FSOUND_STREAM *stream) override;
    bool StreamStop(FSOUND_STREAM *stream) override;
    bool StreamClose(FSOUND_STREAM *stream) override;
    bool SetPan(int channel, int pan) override;
    bool SetVolume(int channel, int vol) override;
    bool SetFrequency(int channel, int freq) override;
    int GetFrequency(int channel) override;
    bool SetPaused(int channel, bool paused) override;
    int FxEnable(int channel, unsigned fx) override;
    bool FxDisable(int channel) override;
    bool FxSetParamEQ(int fxid, float center, float bandwidth, float gain) override;
    bool FxSetChorus(int fxid, float wetDryMix, float depth, float feedback, float frequency,
                     int waveform, float delay, int phase) override;
    bool FxSetFlanger(int fxid, float wetDryMix, float depth, float feedback, float frequency,
                      int waveform, float delay, int phase) override;
    bool FxSetEcho(int fxid, float wetDryMix, float feedback, float leftDelay, float rightDelay,
                   int panDelay) override;
    bool FxSetGargle(int fxid, int rateHz, int waveShape) override;
    bool FxSetI3DL2Reverb(int fxid, int room, int roomHF, float roomRolloffFactor, float decayTime,
                          float decayHFRatio, int reflections, float reflectionsDelay, int reverb,
                          float reverbDelay, float diffusion, float density,
                          float hfReference) override;
    FSOUND_DSPUNIT *DspGetFFTUnit() override;
    bool DspSetActive(FSOUND_DSPUNIT *unit, bool active) override;
    float *DspGetSpectrum() override;
    bool SetOutputVolume(unsigned short left, unsigned short right) override;
    bool GetOutputVolume(unsigned short *left, unsigned short *right) override;
    bool SetOutputRelaxed(bool relaxed) override;
    bool RenderOffline(float *buffer, int frames) override;

    // Handles the fake hands out: h1, h2, ... in the log.
    static void *handle(int n) { return reinterpret_cast<void *>(static_cast<uintptr_t>(n)); }

  private:
    double result(const std::string &name);
    void log(const std::string &name, std::initializer_list<std::string> args);

    std::map<std::string, std::deque<double>> scripted;
    std::map<std::string, double> defaults;
};

// Installs a recording engine for the scope's lifetime.
class RecordingEngineScope {
  public:
    RecordingEngineScope() { engine::setCurrent(&fake); }
    ~RecordingEngineScope() { engine::setCurrent(nullptr); }
    RecordingEngine fake;
};

} // namespace testing_support
