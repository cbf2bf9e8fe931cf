// The object behind the C interface of fmod.h. The C functions only dispatch to the current engine,
// so tests can put a recording engine in place of the real one. A call fails either by throwing
// (the real engine throws a Failure; fmod.cpp sets the matching code) or by returning the call's
// failure value after SetError (how a test's engine scripts a failure).
#pragma once

#include "fmodtypes.h"

namespace engine {

class Engine {
  public:
    virtual ~Engine() = default;

    virtual float GetVersion() = 0;
    virtual bool SetOutput(int outputType) = 0;
    virtual bool SetDriver(int driver) = 0;
    virtual bool SetMixer(int mixer) = 0;
    virtual bool SetHWND(void *hwnd) = 0;
    virtual bool SetBufferSize(int lenMs) = 0;
    virtual bool Init(int mixRate, int maxSoftwareChannels, unsigned flags) = 0;
    virtual void Close() = 0;
    virtual int GetError() = 0;
    // Records the code of the last failure, as FSOUND_GetError reports it.
    virtual void SetError(int code) = 0;

    virtual FMUSIC_MODULE *LoadSong(const char *name) = 0;
    virtual bool PlaySong(FMUSIC_MODULE *mod) = 0;
    virtual bool StopSong(FMUSIC_MODULE *mod) = 0;
    virtual bool FreeSong(FMUSIC_MODULE *mod) = 0;

    virtual FSOUND_STREAM *StreamOpen(const char *name, unsigned mode, int offset, int length) = 0;
    virtual int StreamPlay(int channel, FSOUND_STREAM *stream) = 0;
    virtual bool StreamStop(FSOUND_STREAM *stream) = 0;
    virtual bool StreamClose(FSOUND_STREAM *stream) = 0;

    virtual bool SetPan(int channel, int pan) = 0;
    virtual bool SetVolume(int channel, int vol) = 0;
    virtual bool SetFrequency(int channel, int freq) = 0;
    virtual int GetFrequency(int channel) = 0;
    virtual bool SetPaused(int channel, bool paused) = 0;

    virtual int FxEnable(int channel, unsigned fx) = 0;
    virtual bool FxDisable(int channel) = 0;
    virtual bool FxSetParamEQ(int fxid, float center, float bandwidth, float gain) = 0;
    virtual bool FxSetChorus(int fxid, float wetDryMix, float depth, float feedback,
                             float frequency, int waveform, float delay, int phase) = 0;
    virtual bool FxSetFlanger(int fxid, float wetDryMix, float depth, float feedback,
                              float frequency, int waveform, float delay, int phase) = 0;
    virtual bool FxSetEcho(int fxid, float wetDryMix, float feedback, float leftDelay,
                           float rightDelay, int panDelay) = 0;
    virtual bool FxSetGargle(int fxid, int rateHz, int waveShape) = 0;
    virtual bool FxSetI3DL2Reverb(int fxid, int room, int roomHF, float roomRolloffFactor,
                                  float decayTime, float decayHFRatio, int reflections,
                                  float reflectionsDelay, int reverb, float reverbDelay,
                                  float diffusion, float density, float hfReference) = 0;

    virtual FSOUND_DSPUNIT *DspGetFFTUnit() = 0;
    virtual bool DspSetActive(FSOUND_DSPUNIT *unit, bool active) = 0;
    virtual float *DspGetSpectrum() = 0;

    virtual bool SetOutputVolume(unsigned short left, unsigned short right) = 0;
    virtual bool GetOutputVolume(unsigned short *left, unsigned short *right) = 0;

    virtual bool SetOutputRelaxed(bool relaxed) = 0;
    virtual bool RenderOffline(float *buffer, int frames) = 0;
};

// The engine the C interface talks to: the real one unless a test installed another.
Engine &current();
// Installs `replacement` (not owned); nullptr brings the real engine back.
void setCurrent(Engine *replacement);
// The process-wide real engine, created on first use.
Engine &realEngine();

} // namespace engine
