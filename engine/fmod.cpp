// The C interface: validates nothing itself, dispatches to the current engine and keeps exceptions
// from crossing into C callers.
#include "fmod.h"

#include "engine.h"

#include <new>

namespace engine {
namespace {
// Null until setCurrent() installs an engine; until then current() falls back to realEngine().
Engine *installed = nullptr;
}

Engine &current() { return installed ? *installed : realEngine(); }
// Passing nullptr returns the C interface to realEngine(). guarded() looks the engine up on every
// call, so a swap takes effect at the next call.
void setCurrent(Engine *replacement) { installed = replacement; }

} // namespace engine

namespace {

// Result is deduced from onFailure, which is why most callers spell out signed char: a bare 0
// would make it int. On the current engine, memory exhaustion records FMOD_ERR_MEMORY and any
// other exception records FMOD_ERR_INVALID_PARAM. The caller then gets onFailure.
template <typename Result, typename Call> Result guarded(Result onFailure, Call &&call) noexcept {
    try {
        return call(engine::current());
    } catch (const std::bad_alloc &) {
        engine::current().SetError(FMOD_ERR_MEMORY);
    } catch (...) {
        engine::current().SetError(FMOD_ERR_INVALID_PARAM);
    }
    return onFailure;
}

// Engine calls answer with bool, and the C functions turn that into 1 or 0.
signed char flag(bool ok) { return ok ? 1 : 0; }

} // namespace

extern "C" {

float FSOUND_GetVersion(void) {
    // 0.0f makes the result float without an explicit template argument.
    return guarded(0.0f, [](engine::Engine &e) { return e.GetVersion(); });
}
signed char FSOUND_SetOutput(int outputtype) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.SetOutput(outputtype)); });
}
signed char FSOUND_SetDriver(int driver) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.SetDriver(driver)); });
}
signed char FSOUND_SetMixer(int mixer) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.SetMixer(mixer)); });
}
signed char FSOUND_SetHWND(void *hwnd) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.SetHWND(hwnd)); });
}
signed char FSOUND_SetBufferSize(int len_ms) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.SetBufferSize(len_ms)); });
}
signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags) {
    return guarded<signed char>(
        0, [&](engine::Engine &e) { return flag(e.Init(mixrate, maxsoftwarechannels, flags)); });
}
void FSOUND_Close(void) {
    // Close() has no result. The lambda returns 0 only to give guarded() a result type, and that 0
    // is dropped.
    guarded(0, [](engine::Engine &e) {
        e.Close();
        return 0;
    });
}
int FSOUND_GetError(void) {
    // If GetError itself throws, the caller sees FMOD_ERR_MEMORY whatever the exception was, while
    // the error stored by guarded() depends on its kind.
    return guarded<int>(FMOD_ERR_MEMORY, [](engine::Engine &e) { return e.GetError(); });
}

FMUSIC_MODULE *FMUSIC_LoadSong(const char *name) {
    // The engine's handle comes back unchanged, and an exception gives nullptr.
    return guarded<FMUSIC_MODULE *>(nullptr, [&](engine::Engine &e) { return e.LoadSong(name); });
}
signed char FMUSIC_PlaySong(FMUSIC_MODULE *mod) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.PlaySong(mod)); });
}
signed char FMUSIC_StopSong(FMUSIC_MODULE *mod) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.StopSong(mod)); });
}
signed char FMUSIC_FreeSong(FMUSIC_MODULE *mod) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.FreeSong(mod)); });
}

FSOUND_STREAM *FSOUND_Stream_Open(const char *name, unsigned int mode, int offset, int length) {
    return guarded<FSOUND_STREAM *>(
        nullptr, [&](engine::Engine &e) { return e.StreamOpen(name, mode, offset, length); });
}
int FSOUND_Stream_Play(int channel, FSOUND_STREAM *stream) {
    // The engine's int passes through, and an exception gives -1.
    return guarded(-1, [&](engine::Engine &e) { return e.StreamPlay(channel, stream); });
}
signed char FSOUND_Stream_Stop(FSOUND_STREAM *stream) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.StreamStop(stream)); });
}
signed char FSOUND_Stream_Close(FSOUND_STREAM *stream) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.StreamClose(stream)); });
}

signed char FSOUND_SetPan(int channel, int pan) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.SetPan(channel, pan)); });
}
signed char FSOUND_SetVolume(int channel, int vol) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.SetVolume(channel, vol)); });
}
signed char FSOUND_SetFrequency(int channel, int freq) {
    return guarded<signed char>(0,
                                [&](engine::Engine &e) { return flag(e.SetFrequency(channel, freq)); });
}
int FSOUND_GetFrequency(int channel) {
    // An exception gives 0 here, the same as a zero answer from the engine.
    return guarded(0, [&](engine::Engine &e) { return e.GetFrequency(channel); });
}
signed char FSOUND_SetPaused(int channel, signed char paused) {
    // Any nonzero paused counts as true.
    return guarded<signed char>(
        0, [&](engine::Engine &e) { return flag(e.SetPaused(channel, paused != 0)); });
}

int FSOUND_FX_Enable(int channel, unsigned int fx) {
    // As with Stream_Play, the engine's int passes through and an exception gives -1.
    return guarded(-1, [&](engine::Engine &e) { return e.FxEnable(channel, fx); });
}
signed char FSOUND_FX_Disable(int channel) {
    return guarded<signed char>(0, [&](engine::Engine &e) { return flag(e.FxDisable(channel)); });
}
signed char FSOUND_FX_SetParamEQ(int fxid, float center, float bandwidth, float gain) {
    // The values reach the engine as given, with no range checks on this side.
    return guarded<signed char>(0, [&](engine::Engine &e) {
        return flag(e.FxSetParamEQ(fxid, center, bandwidth, gain));
    });
}
signed char FSOUND_FX_SetChorus(int fxid, float WetDryMix, float Depth, float Feedback,
                                float Frequency, int Waveform, float Delay, int Phase) {
    return guarded<signed char>(0, [&](engine::Engine &e) {
        return flag(e.FxSetChorus(fxid, WetDryMix, Depth, Feedback, Frequency, Waveform, Delay, Phase));
    });
}
signed char FSOUND_FX_SetFlanger(int fxid, float WetDryMix, float Depth, float Feedback,
                                 float Frequency, int Waveform, float Delay, int Phase) {
    return guarded<signed char>(0, [&](engine::Engine &e) {
        return flag(
            e.FxSetFlanger(fxid, WetDryMix, Depth, Feedback, Frequency, Waveform, Delay, Phase));
    });
}
signed char FSOUND_FX_SetEcho(int fxid, float WetDryMix, float Feedback, float LeftDelay,
                              float RightDelay, int PanDelay) {
    return guarded<signed char>(0, [&](engine::Engine &e) {
        return flag(e.FxSetEcho(fxid, WetDryMix, Feedback, LeftDelay, RightDelay, PanDelay));
    });
}
signed char FSOUND_FX_SetGargle(int fxid, int RateHz, int WaveShape) {
    return guarded<signed char>(
        0, [&](engine::Engine &e) { return flag(e.FxSetGargle(fxid, RateHz, WaveShape)); });
}
signed char FSOUND_FX_SetI3DL2Reverb(int fxid, int Room, int RoomHF, float RoomRolloffFactor,
                                     float DecayTime, float DecayHFRatio, int Reflections,
                                     float ReflectionsDelay, int Reverb, float ReverbDelay,
                                     float Diffusion, float Density, float HFReference) {
    return guarded<signed char>(0, [&](engine::Engine &e) {
        // All thirteen values, RoomRolloffFactor included, are forwarded in order.
        return flag(e.FxSetI3DL2Reverb(fxid, Room, RoomHF, RoomRolloffFactor, DecayTime,
                                       DecayHFRatio, Reflections, ReflectionsDelay, Reverb,
                                       ReverbDelay, Diffusion, Density, HFReference));
    });
}

FSOUND_DSPUNIT *FSOUND_DSP_GetFFTUnit(void) {
    return guarded<FSOUND_DSPUNIT *>(nullptr, [](engine::Engine &e) { return e.DspGetFFTUnit(); });
}
signed char FSOUND_DSP_SetActive(FSOUND_DSPUNIT *unit, int active) {
    // As with paused, any nonzero active counts as true.
    return guarded<signed char>(
        0, [&](engine::Engine &e) { return flag(e.DspSetActive(unit, active != 0)); });
}
float *FSOUND_DSP_GetSpectrum(void) {
    // The engine's pointer is returned as it is, and an exception gives nullptr.
    return guarded<float *>(nullptr, [](engine::Engine &e) { return e.DspGetSpectrum(); });
}

signed char FSOUND_SetOutputVolume(unsigned short left, unsigned short right) {
    return guarded<signed char>(
        0, [&](engine::Engine &e) { return flag(e.SetOutputVolume(left, right)); });
}
signed char FSOUND_GetOutputVolume(unsigned short *left, unsigned short *right) {
    // left and right go to the engine as given, with no null check here.
    return guarded<signed char>(
        0, [&](engine::Engine &e) { return flag(e.GetOutputVolume(left, right)); });
}

signed char FSOUND_RenderOffline(float *buffer, int frames) {
    // buffer and frames are forwarded unchanged to the engine.
    return guarded<signed char>(
        0, [&](engine::Engine &e) { return flag(e.RenderOffline(buffer, frames)); });
}

} // extern "C"
