/*
 * Stands in for the sound engine by turning each call into a text line such as "FSOUND_SetPan(3,
 * 128)" appended to `calls`. It then answers from a per-name queue of scripted results, falling
 * back to a per-name default and then to 0. Pointer results are made from those numbers through
 * `handle`, so a test scripts a handle as a small integer and later sees it in the log as h<N>.
 * Only GetError, DspGetSpectrum and GetOutputVolume's out-parameters take their values from
 * elsewhere.
 */
#include "recording_engine.h"

#include <cstdint>
#include <cstdio>

namespace testing_support {
namespace {

std::string num(int v) {
    return std::to_string(v);
}
std::string num(unsigned v) {
    return std::to_string(v);
}
// Nine significant digits are enough to round-trip any float, so two different floats never log as
// the same text.
std::string num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}
// Handles made by handle(n) are the integer n, so handle(5) logs as "h5"; a null pointer logs as
// "0".
std::string ptr(const void *p) {
    return p ? "h" + std::to_string(reinterpret_cast<uintptr_t>(p)) : "0";
}
// Strings are logged in double quotes so they cannot be mistaken for numbers; a null string logs
// as a bare 0.
std::string str(const char *s) {
    return s ? std::string("\"") + s + "\"" : "0";
}

} // namespace

// Boolean operations return value != 0, so a default of 1 makes each of them succeed until a test
// scripts a 0.
RecordingEngine::RecordingEngine() {
    // A healthy engine by default: everything succeeds.
    for (const char *name :
         {"FSOUND_SetOutput",         "FSOUND_SetDriver",        "FSOUND_SetMixer",
          "FSOUND_SetHWND",           "FSOUND_SetBufferSize",    "FSOUND_Init",
          "FMUSIC_PlaySong",          "FMUSIC_StopSong",         "FMUSIC_FreeSong",
          "FSOUND_Stream_Stop",       "FSOUND_Stream_Close",     "FSOUND_SetPan",
          "FSOUND_SetVolume",         "FSOUND_SetFrequency",     "FSOUND_SetPaused",
          "FSOUND_FX_Disable",        "FSOUND_FX_SetParamEQ",    "FSOUND_FX_SetChorus",
          "FSOUND_FX_SetFlanger",     "FSOUND_FX_SetEcho",       "FSOUND_FX_SetGargle",
          "FSOUND_FX_SetI3DL2Reverb", "FSOUND_DSP_SetActive",    "FSOUND_SetOutputVolume",
          "FSOUND_GetOutputVolume",   "FSOUND_SetOutputRelaxed", "FSOUND_RenderOffline"})
        defaults[name] = 1;
    // Defaults for operations whose result is a value rather than success; names absent from this
    // table, such as FMUSIC_LoadSong, FSOUND_Stream_Open and FSOUND_FX_Enable, answer 0 unless
    // scripted.
    defaults["FSOUND_GetVersion"] = 3.75;
    defaults["FSOUND_Stream_Play"] = 1;
    defaults["FSOUND_GetFrequency"] = 44100;
    // The FFT unit comes back as handle(77) and therefore appears in the log as h77.
    defaults["FSOUND_DSP_GetFFTUnit"] = 77;
}

// rfind from position 0 is a starts-with test, so a prefix of "FSOUND_FX_" matches every effect
// call, including the ones that failed.
std::vector<std::string> RecordingEngine::callsStartingWith(const std::string &prefix) const {
    std::vector<std::string> out;
    for (const auto &c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

// Scripted values are consumed first-in, first-out and then fall back to the default. For example,
// script("FSOUND_Init", 0) makes the first Init fail and each later one succeed through the
// default of 1. operator[] leaves an empty queue behind for names that were never scripted, which
// is harmless.
double RecordingEngine::result(const std::string &name) {
    auto &queue = scripted[name];
    if (!queue.empty()) {
        const double r = queue.front();
        queue.pop_front();
        return r;
    }
    const auto it = defaults.find(name);
    return it == defaults.end() ? 0 : it->second;
}

// With no arguments the line is "Name()"; otherwise the arguments are joined with ", ".
void RecordingEngine::log(const std::string &name, std::initializer_list<std::string> args) {
    std::string line = name + "(";
    bool first = true;
    for (const auto &a : args) {
        if (!first) line += ", ";
        line += a;
        first = false;
    }
    calls.push_back(line + ")");
}

// The default 3.75 is stored as a double and narrowed to float here.
float RecordingEngine::GetVersion() {
    log("FSOUND_GetVersion", {});
    return static_cast<float>(result("FSOUND_GetVersion"));
}
bool RecordingEngine::SetOutput(int t) {
    log("FSOUND_SetOutput", {num(t)});
    return result("FSOUND_SetOutput") != 0;
}
bool RecordingEngine::SetDriver(int d) {
    log("FSOUND_SetDriver", {num(d)});
    return result("FSOUND_SetDriver") != 0;
}
bool RecordingEngine::SetMixer(int m) {
    log("FSOUND_SetMixer", {num(m)});
    return result("FSOUND_SetMixer") != 0;
}
// Only whether a window was given is logged, so the log does not depend on the pointer's value.
bool RecordingEngine::SetHWND(void *hwnd) {
    log("FSOUND_SetHWND", {hwnd ? "window" : "0"});
    return result("FSOUND_SetHWND") != 0;
}
bool RecordingEngine::SetBufferSize(int ms) {
    log("FSOUND_SetBufferSize", {num(ms)});
    return result("FSOUND_SetBufferSize") != 0;
}
bool RecordingEngine::Init(int rate, int channels, unsigned flags) {
    log("FSOUND_Init", {num(rate), num(channels), num(flags)});
    return result("FSOUND_Init") != 0;
}
// Close has no result, so nothing is consulted; it is only logged.
void RecordingEngine::Close() {
    log("FSOUND_Close", {});
}
// The error comes from `lastError`, set by SetError or directly by a test, never from the script
// queues.
int RecordingEngine::GetError() {
    log("FSOUND_GetError", {});
    return lastError;
}
// An unscripted load yields handle(0), a null module, because LoadSong has no default.
FMUSIC_MODULE *RecordingEngine::LoadSong(const char *name) {
    log("FMUSIC_LoadSong", {str(name)});
    return static_cast<FMUSIC_MODULE *>(handle(static_cast<int>(result("FMUSIC_LoadSong"))));
}
bool RecordingEngine::PlaySong(FMUSIC_MODULE *mod) {
    log("FMUSIC_PlaySong", {ptr(mod)});
    return result("FMUSIC_PlaySong") != 0;
}
bool RecordingEngine::StopSong(FMUSIC_MODULE *mod) {
    log("FMUSIC_StopSong", {ptr(mod)});
    return result("FMUSIC_StopSong") != 0;
}
bool RecordingEngine::FreeSong(FMUSIC_MODULE *mod) {
    log("FMUSIC_FreeSong", {ptr(mod)});
    return result("FMUSIC_FreeSong") != 0;
}
FSOUND_STREAM *RecordingEngine::StreamOpen(const char *name, unsigned mode, int offset,
                                           int length) {
    log("FSOUND_Stream_Open", {str(name), num(mode), num(offset), num(length)});
    // An unscripted open yields a null stream in the same way; the scripted number n becomes the
    // handle logged as h<n>.
    return static_cast<FSOUND_STREAM *>(handle(static_cast<int>(result("FSOUND_Stream_Open"))));
}
int RecordingEngine::StreamPlay(int channel, FSOUND_STREAM *stream) {
    log("FSOUND_Stream_Play", {num(channel), ptr(stream)});
    // Returns the raw number rather than a success flag, 1 unless scripted.
    return static_cast<int>(result("FSOUND_Stream_Play"));
}
bool RecordingEngine::StreamStop(FSOUND_STREAM *stream) {
    log("FSOUND_Stream_Stop", {ptr(stream)});
    return result("FSOUND_Stream_Stop") != 0;
}
bool RecordingEngine::StreamClose(FSOUND_STREAM *stream) {
    log("FSOUND_Stream_Close", {ptr(stream)});
    return result("FSOUND_Stream_Close") != 0;
}
bool RecordingEngine::SetPan(int channel, int pan) {
    log("FSOUND_SetPan", {num(channel), num(pan)});
    return result("FSOUND_SetPan") != 0;
}
bool RecordingEngine::SetVolume(int channel, int vol) {
    log("FSOUND_SetVolume", {num(channel), num(vol)});
    return result("FSOUND_SetVolume") != 0;
}
bool RecordingEngine::SetFrequency(int channel, int freq) {
    log("FSOUND_SetFrequency", {num(channel), num(freq)});
    return result("FSOUND_SetFrequency") != 0;
}
int RecordingEngine::GetFrequency(int channel) {
    log("FSOUND_GetFrequency", {num(channel)});
    return static_cast<int>(result("FSOUND_GetFrequency"));
}
bool RecordingEngine::SetPaused(int channel, bool paused) {
    log("FSOUND_SetPaused", {num(channel), paused ? "1" : "0"});
    return result("FSOUND_SetPaused") != 0;
}
int RecordingEngine::FxEnable(int channel, unsigned fx) {
    log("FSOUND_FX_Enable", {num(channel), num(fx)});
    // FxEnable has no default, so an unscripted call returns 0.
    return static_cast<int>(result("FSOUND_FX_Enable"));
}
bool RecordingEngine::FxDisable(int channel) {
    log("FSOUND_FX_Disable", {num(channel)});
    return result("FSOUND_FX_Disable") != 0;
}
bool RecordingEngine::FxSetParamEQ(int id, float c, float bw, float g) {
    log("FSOUND_FX_SetParamEQ", {num(id), num(c), num(bw), num(g)});
    return result("FSOUND_FX_SetParamEQ") != 0;
}
bool RecordingEngine::FxSetChorus(int id, float wet, float depth, float fb, float freq, int wave,
                                  float delay, int phase) {
    log("FSOUND_FX_SetChorus",
        {num(id), num(wet), num(depth), num(fb), num(freq), num(wave), num(delay), num(phase)});
    return result("FSOUND_FX_SetChorus") != 0;
}
bool RecordingEngine::FxSetFlanger(int id, float wet, float depth, float fb, float freq, int wave,
                                   float delay, int phase) {
    log("FSOUND_FX_SetFlanger",
        {num(id), num(wet), num(depth), num(fb), num(freq), num(wave), num(delay), num(phase)});
    return result("FSOUND_FX_SetFlanger") != 0;
}
bool RecordingEngine::FxSetEcho(int id, float wet, float fb, float l, float r, int pan) {
    log("FSOUND_FX_SetEcho", {num(id), num(wet), num(fb), num(l), num(r), num(pan)});
    return result("FSOUND_FX_SetEcho") != 0;
}
bool RecordingEngine::FxSetGargle(int id, int rate, int shape) {
    log("FSOUND_FX_SetGargle", {num(id), num(rate), num(shape)});
    return result("FSOUND_FX_SetGargle") != 0;
}
bool RecordingEngine::FxSetI3DL2Reverb(int id, int room, int roomHF, float rolloff, float decay,
                                       float hfRatio, int reflections, float reflectionsDelay,
                                       int reverb, float reverbDelay, float diffusion,
                                       float density, float hfReference) {
    log("FSOUND_FX_SetI3DL2Reverb",
        {num(id), num(room), num(roomHF), num(rolloff), num(decay), num(hfRatio), num(reflections),
         num(reflectionsDelay), num(reverb), num(reverbDelay), num(diffusion), num(density),
         num(hfReference)});
    return result("FSOUND_FX_SetI3DL2Reverb") != 0;
}
FSOUND_DSPUNIT *RecordingEngine::DspGetFFTUnit() {
    log("FSOUND_DSP_GetFFTUnit", {});
    return static_cast<FSOUND_DSPUNIT *>(handle(static_cast<int>(result("FSOUND_DSP_GetFFTUnit"))));
}
bool RecordingEngine::DspSetActive(FSOUND_DSPUNIT *unit, bool active) {
    // true is logged as -1 and false as 0.
    log("FSOUND_DSP_SetActive", {ptr(unit), active ? "-1" : "0"});
    return result("FSOUND_DSP_SetActive") != 0;
}
float *RecordingEngine::DspGetSpectrum() {
    log("FSOUND_DSP_GetSpectrum", {});
    // Returns the member array itself, so a test fills `spectrum` before the call; the pointer
    // stays valid only as long as the fake does.
    return spectrum;
}
bool RecordingEngine::SetOutputVolume(unsigned short l, unsigned short r) {
    // Widened to int so the integer overload logs plain decimals.
    log("FSOUND_SetOutputVolume", {num(static_cast<int>(l)), num(static_cast<int>(r))});
    return result("FSOUND_SetOutputVolume") != 0;
}
bool RecordingEngine::GetOutputVolume(unsigned short *l, unsigned short *r) {
    log("FSOUND_GetOutputVolume", {});
    // Out-parameters are set to 65535 whether or not the scripted result reports failure.
    if (l) *l = 65535;
    if (r) *r = 65535;
    return result("FSOUND_GetOutputVolume") != 0;
}
bool RecordingEngine::SetOutputRelaxed(bool relaxed) {
    log("FSOUND_SetOutputRelaxed", {num(relaxed ? 1 : 0)});
    return result("FSOUND_SetOutputRelaxed") != 0;
}

bool RecordingEngine::RenderOffline(float *buffer, int frames) {
    log("FSOUND_RenderOffline", {buffer ? "buffer" : "0", num(frames)});
    // The buffer is never written; only whether one was passed is logged, so a caller's prefilled
    // contents come back unchanged.
    return result("FSOUND_RenderOffline") != 0;
}

} // namespace testing_support
