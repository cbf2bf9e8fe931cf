// The C interface: dispatches to the current engine and turns every failure into the error code
// FSOUND_GetError reports. This file is the only place where the engine's failures (Failure,
// common/failure.h) meet the interface's codes; no exception crosses into a C caller.
#include "fmod.h"

#include "api/engine.h"
#include "common/failure.h"

#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace engine {
namespace {
// The engine a test installed, or nullptr while the real engine serves the interface.
Engine *installed = nullptr;
}

// Resolved again on every C call, so a setCurrent between two calls redirects the very next one.
Engine &current() {
    return installed ? *installed : realEngine();
}
// Only stores the pointer: the caller keeps the engine alive until it installs another one or
// nullptr.
void setCurrent(Engine *replacement) {
    installed = replacement;
}

} // namespace engine

namespace {

using engine::Fault;

// NoOutput and NoSynthesizer share FMOD_ERR_INIT. PlaybackFailed, and any value outside the enum,
// leaves the switch and falls to FMOD_ERR_PLAY.
int errorCode(Fault fault) {
    switch (fault) {
    case Fault::BadArgument:
        return FMOD_ERR_INVALID_PARAM;
    case Fault::AfterStart:
        return FMOD_ERR_BUSY;
    case Fault::NotStarted:
        return FMOD_ERR_UNINITIALIZED;
    case Fault::NoOutput:
    case Fault::NoSynthesizer:
        return FMOD_ERR_INIT;
    case Fault::NoFreeChannel:
        return FMOD_ERR_CHANNEL_ALLOC;
    case Fault::FileMissing:
        return FMOD_ERR_FILE_NOTFOUND;
    case Fault::UnknownFormat:
        return FMOD_ERR_FILE_FORMAT;
    case Fault::DamagedFile:
        return FMOD_ERR_FILE_BAD;
    case Fault::OutOfMemory:
        return FMOD_ERR_MEMORY;
    case Fault::PlaybackFailed:
        break;
    }
    return FMOD_ERR_PLAY;
}

// Runs a call of the current engine; a failure sets the error code and returns `onFailure`.
// `unforeseen` is what a failure the engine did not name (an exception of another kind) is
// reported as: the failure of what the call does, never "invalid parameter", which is for the
// caller's arguments.
template <typename Result, typename Call>
Result guarded(Fault unforeseen, Result onFailure, Call &&call) noexcept {
    // Starts as `unforeseen`, because the catch-all branch sets nothing and relies on this value
    // being reported.
    Fault fault = unforeseen;
    try {
        // A success returns here without touching the error code, so FSOUND_GetError keeps
        // reporting the last failure even after later calls succeed.
        return call(engine::current());
    } catch (const engine::Failure &failure) {
        fault = failure.fault();
    } catch (const std::bad_alloc &) {
        fault = Fault::OutOfMemory;
    } catch (const std::length_error &) { // a size beyond what can be allocated
        fault = Fault::OutOfMemory;
    } catch (const std::system_error &) { // a thread or lock the system would not give
        fault = Fault::OutOfMemory;
    } catch (...) {
    }
    // The code goes to whichever engine is current, so a test's engine receives the codes of its
    // own failures.
    engine::current().SetError(errorCode(fault));
    return onFailure;
}

// The calls by what they do.
template <typename Result, typename Call> Result settingUp(Result onFailure, Call &&call) noexcept {
    // Set-up calls report an unnamed failure as NoOutput, which errorCode turns into
    // FMOD_ERR_INIT.
    return guarded(Fault::NoOutput, onFailure, std::forward<Call>(call));
}
template <typename Result, typename Call> Result loading(Result onFailure, Call &&call) noexcept {
    // Loading calls report an unnamed failure as DamagedFile, which becomes FMOD_ERR_FILE_BAD.
    return guarded(Fault::DamagedFile, onFailure, std::forward<Call>(call));
}
template <typename Result, typename Call> Result playing(Result onFailure, Call &&call) noexcept {
    // Playback calls report an unnamed failure as PlaybackFailed, which becomes FMOD_ERR_PLAY.
    return guarded(Fault::PlaybackFailed, onFailure, std::forward<Call>(call));
}
// Effects, the spectrum and the output volume: what can fail there unnamed is memory or another
// resource (a sound server that does not answer about the volume is named as NoOutput).
template <typename Result, typename Call> Result shaping(Result onFailure, Call &&call) noexcept {
    // An unnamed failure here becomes FMOD_ERR_MEMORY.
    return guarded(Fault::OutOfMemory, onFailure, std::forward<Call>(call));
}

// The interface's success value: 1 for success, 0 for failure, the same 0 that guarded returns
// when a call throws.
signed char flag(bool ok) {
    return ok ? 1 : 0;
}

} // namespace

extern "C" {

float FSOUND_GetVersion(void) {
    // If the engine throws, the version reads as 0.0f.
    return settingUp(0.0f, [](engine::Engine &e) { return e.GetVersion(); });
}
signed char FSOUND_SetOutput(int outputtype) {
    // The explicit signed char makes Result the function's own return type; with a bare 0 it would
    // be deduced as int.
    return settingUp<signed char>(0,
                                  [&](engine::Engine &e) { return flag(e.SetOutput(outputtype)); });
}
signed char FSOUND_SetDriver(int driver) {
    return settingUp<signed char>(0, [&](engine::Engine &e) { return flag(e.SetDriver(driver)); });
}
signed char FSOUND_SetMixer(int mixer) {
    return settingUp<signed char>(0, [&](engine::Engine &e) { return flag(e.SetMixer(mixer)); });
}
signed char FSOUND_SetHWND(void *hwnd) {
    return settingUp<signed char>(0, [&](engine::Engine &e) { return flag(e.SetHWND(hwnd)); });
}
signed char FSOUND_SetBufferSize(int len_ms) {
    return settingUp<signed char>(0,
                                  [&](engine::Engine &e) { return flag(e.SetBufferSize(len_ms)); });
}
// Returns 1 once the engine runs. Arguments out of range come back as 0 with
// FMOD_ERR_INVALID_PARAM, set by the engine's own checks.
signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags) {
    return settingUp<signed char>(
        0, [&](engine::Engine &e) { return flag(e.Init(mixrate, maxsoftwarechannels, flags)); });
}
void FSOUND_Close(void) {
    // The lambda returns 0 only because guarded needs a Result; the value is discarded.
    settingUp(0, [](engine::Engine &e) {
        e.Close();
        return 0;
    });
}
int FSOUND_GetError(void) {
    // If reading the code itself throws, the caller gets FMOD_ERR_MEMORY as the return value,
    // while the stored code becomes that of the thrown fault (FMOD_ERR_INIT for an unnamed one).
    return settingUp<int>(FMOD_ERR_MEMORY, [](engine::Engine &e) { return e.GetError(); });
}

FMUSIC_MODULE *FMUSIC_LoadSong(const char *name) {
    // nullptr on any failure; otherwise a handle the later song calls look up.
    return loading<FMUSIC_MODULE *>(nullptr, [&](engine::Engine &e) { return e.LoadSong(name); });
}
signed char FMUSIC_PlaySong(FMUSIC_MODULE *mod) {
    return playing<signed char>(0, [&](engine::Engine &e) { return flag(e.PlaySong(mod)); });
}
signed char FMUSIC_StopSong(FMUSIC_MODULE *mod) {
    return playing<signed char>(0, [&](engine::Engine &e) { return flag(e.StopSong(mod)); });
}
signed char FMUSIC_FreeSong(FMUSIC_MODULE *mod) {
    return playing<signed char>(0, [&](engine::Engine &e) { return flag(e.FreeSong(mod)); });
}

FSOUND_STREAM *FSOUND_Stream_Open(const char *name, unsigned int mode, int offset, int length) {
    return loading<FSOUND_STREAM *>(
        nullptr, [&](engine::Engine &e) { return e.StreamOpen(name, mode, offset, length); });
}
int FSOUND_Stream_Play(int channel, FSOUND_STREAM *stream) {
    // Returns the channel the stream plays on, or -1 on failure.
    return playing(-1, [&](engine::Engine &e) { return e.StreamPlay(channel, stream); });
}
signed char FSOUND_Stream_Stop(FSOUND_STREAM *stream) {
    return playing<signed char>(0, [&](engine::Engine &e) { return flag(e.StreamStop(stream)); });
}
signed char FSOUND_Stream_Close(FSOUND_STREAM *stream) {
    return playing<signed char>(0, [&](engine::Engine &e) { return flag(e.StreamClose(stream)); });
}

signed char FSOUND_SetPan(int channel, int pan) {
    return playing<signed char>(0, [&](engine::Engine &e) { return flag(e.SetPan(channel, pan)); });
}
signed char FSOUND_SetVolume(int channel, int vol) {
    return playing<signed char>(0,
                                [&](engine::Engine &e) { return flag(e.SetVolume(channel, vol)); });
}
signed char FSOUND_SetFrequency(int channel, int freq) {
    return playing<signed char>(
        0, [&](engine::Engine &e) { return flag(e.SetFrequency(channel, freq)); });
}
int FSOUND_GetFrequency(int channel) {
    // 0 on failure.
    return playing(0, [&](engine::Engine &e) { return e.GetFrequency(channel); });
}
signed char FSOUND_SetPaused(int channel, signed char paused) {
    // Any nonzero char counts as paused, not only 1.
    return playing<signed char>(
        0, [&](engine::Engine &e) { return flag(e.SetPaused(channel, paused != 0)); });
}

int FSOUND_FX_Enable(int channel, unsigned int fx) {
    // Returns the effect id that the FX_Set calls take as fxid, or -1 on failure.
    return shaping(-1, [&](engine::Engine &e) { return e.FxEnable(channel, fx); });
}
signed char FSOUND_FX_Disable(int channel) {
    return shaping<signed char>(0, [&](engine::Engine &e) { return flag(e.FxDisable(channel)); });
}
signed char FSOUND_FX_SetParamEQ(int fxid, float center, float bandwidth, float gain) {
    return shaping<signed char>(
        0, [&](engine::Engine &e) { return flag(e.FxSetParamEQ(fxid, center, bandwidth, gain)); });
}
signed char FSOUND_FX_SetChorus(int fxid, float WetDryMix, float Depth, float Feedback,
                                float Frequency, int Waveform, float Delay, int Phase) {
    return shaping<signed char>(0, [&](engine::Engine &e) {
        return flag(
            e.FxSetChorus(fxid, WetDryMix, Depth, Feedback, Frequency, Waveform, Delay, Phase));
    });
}
signed char FSOUND_FX_SetFlanger(int fxid, float WetDryMix, float Depth, float Feedback,
                                 float Frequency, int Waveform, float Delay, int Phase) {
    return shaping<signed char>(0, [&](engine::Engine &e) {
        return flag(
            e.FxSetFlanger(fxid, WetDryMix, Depth, Feedback, Frequency, Waveform, Delay, Phase));
    });
}
signed char FSOUND_FX_SetEcho(int fxid, float WetDryMix, float Feedback, float LeftDelay,
                              float RightDelay, int PanDelay) {
    return shaping<signed char>(0, [&](engine::Engine &e) {
        return flag(e.FxSetEcho(fxid, WetDryMix, Feedback, LeftDelay, RightDelay, PanDelay));
    });
}
signed char FSOUND_FX_SetGargle(int fxid, int RateHz, int WaveShape) {
    return shaping<signed char>(
        0, [&](engine::Engine &e) { return flag(e.FxSetGargle(fxid, RateHz, WaveShape)); });
}
signed char FSOUND_FX_SetI3DL2Reverb(int fxid, int Room, int RoomHF, float RoomRolloffFactor,
                                     float DecayTime, float DecayHFRatio, int Reflections,
                                     float ReflectionsDelay, int Reverb, float ReverbDelay,
                                     float Diffusion, float Density, float HFReference) {
    return shaping<signed char>(0, [&](engine::Engine &e) {
        return flag(e.FxSetI3DL2Reverb(fxid, Room, RoomHF, RoomRolloffFactor, DecayTime,
                                       DecayHFRatio, Reflections, ReflectionsDelay, Reverb,
                                       ReverbDelay, Diffusion, Density, HFReference));
    });
}

FSOUND_DSPUNIT *FSOUND_DSP_GetFFTUnit(void) {
    // nullptr on failure; otherwise the one unit handle that FSOUND_DSP_SetActive accepts.
    return shaping<FSOUND_DSPUNIT *>(nullptr, [](engine::Engine &e) { return e.DspGetFFTUnit(); });
}
signed char FSOUND_DSP_SetActive(FSOUND_DSPUNIT *unit, int active) {
    // Any nonzero `active` switches the unit on.
    return shaping<signed char>(
        0, [&](engine::Engine &e) { return flag(e.DspSetActive(unit, active != 0)); });
}
float *FSOUND_DSP_GetSpectrum(void) {
    return shaping<float *>(nullptr, [](engine::Engine &e) { return e.DspGetSpectrum(); });
}

signed char FSOUND_SetOutputVolume(unsigned short left, unsigned short right) {
    return shaping<signed char>(
        0, [&](engine::Engine &e) { return flag(e.SetOutputVolume(left, right)); });
}
signed char FSOUND_GetOutputVolume(unsigned short *left, unsigned short *right) {
    return shaping<signed char>(
        0, [&](engine::Engine &e) { return flag(e.GetOutputVolume(left, right)); });
}

signed char FSOUND_SetOutputRelaxed(signed char relaxed) {
    // Any nonzero `relaxed` counts as true.
    return shaping<signed char>(
        0, [&](engine::Engine &e) { return flag(e.SetOutputRelaxed(relaxed != 0)); });
}

signed char FSOUND_RenderOffline(float *buffer, int frames) {
    // Grouped with playback, so an unnamed failure while rendering reports FMOD_ERR_PLAY rather
    // than a memory error.
    return playing<signed char>(
        0, [&](engine::Engine &e) { return flag(e.RenderOffline(buffer, frames)); });
}

} // extern "C"
