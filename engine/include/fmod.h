/* Velmorinth sound engine: the C interface.
 *
 * Conventions: yes/no results are a signed char, nonzero for success. Every call that fails sets the
 * code that FSOUND_GetError returns (see fmodtypes.h). Calls made before FSOUND_Init, with a null or
 * unknown handle, or with a channel that does not exist fail with an error code; none of them crash.
 * All calls are made from one thread (the caller's); the engine mixes on threads of its own.
 *
 * Effect parameters outside their documented range are clamped to it:
 *   ParamEQ   center 80..16000 Hz (and at most a third of the mix rate), bandwidth 1..36 semitones,
 *             gain -15..15 dB
 *   Chorus    wet/dry 0..100 %, depth 0..100 %, feedback -99..99 %, frequency 0..10 Hz,
 *             waveform 0 triangle / 1 sine, delay 0..20 ms, phase 0..4 (-180, -90, 0, 90, 180 degrees)
 *   Flanger   as chorus, delay 0..4 ms
 *   Echo      wet/dry 0..100 %, feedback 0..100 %, delays 1..2000 ms, pan delay 0/1
 *   Gargle    rate 1..1000 Hz, wave shape 0 triangle / 1 square
 *   I3DL2     room -10000..0 mB, room HF -10000..0 mB, rolloff 0..10, decay 0.1..20 s,
 *             HF ratio 0.1..2, reflections -10000..1000 mB, reflections delay 0..0.3 s,
 *             reverb -10000..2000 mB, reverb delay 0..0.1 s, diffusion 0..100 %, density 0..100 %,
 *             HF reference 20..20000 Hz. The dry signal passes at unity; the room effect is added.
 *
 * Output protection: the final mix (after the effects and the output volume) reaches the device
 * through a look-ahead peak limiter instead of being clipped. It delays everything by a constant
 * 2 ms (mixrate / 500 frames) and lowers the gain smoothly ahead of a peak, so no sample exceeds
 * 32767/32768 (the largest 16-bit value); the gain comes back over about a second once the peaks
 * have passed. A mix that stays at or below that level passes bit for bit, only delayed. Samples
 * that are not finite numbers come out as silence.
 */
#ifndef VELMORINTH_FMOD_H
#define VELMORINTH_FMOD_H

#include "fmodtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Initialisation */
float FSOUND_GetVersion(void);
signed char FSOUND_SetOutput(int outputtype);
signed char FSOUND_SetDriver(int driver);
signed char FSOUND_SetMixer(int mixer);
signed char FSOUND_SetHWND(void *hwnd);
/* Most audio, in milliseconds, that the engine may keep queued at the output. */
signed char FSOUND_SetBufferSize(int len_ms);
/* With FSOUND_OUTPUT_DSOUND the output is the sound server (PulseAudio, or PipeWire's pulse
 * service), or the default device through SDL2 when no server answers within two seconds. When the
 * server or the device goes away later, the engine notices, connects again by itself as soon as it
 * answers, and playback goes on from where the mix stopped (what the server had queued is lost);
 * nothing is reported. */
signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags);
/* Stops the output and releases everything the engine holds. */
void FSOUND_Close(void);
int FSOUND_GetError(void);

/* Songs: modules and MIDI */
FMUSIC_MODULE *FMUSIC_LoadSong(const char *name);
signed char FMUSIC_PlaySong(FMUSIC_MODULE *mod);
signed char FMUSIC_StopSong(FMUSIC_MODULE *mod);
signed char FMUSIC_FreeSong(FMUSIC_MODULE *mod);

/* Streams */
FSOUND_STREAM *FSOUND_Stream_Open(const char *name, unsigned int mode, int offset, int length);
/* Returns the channel that plays the stream, or -1. channel may be FSOUND_FREE. */
int FSOUND_Stream_Play(int channel, FSOUND_STREAM *stream);
/* Stops the stream; the next FSOUND_Stream_Play starts it from the beginning. */
signed char FSOUND_Stream_Stop(FSOUND_STREAM *stream);
signed char FSOUND_Stream_Close(FSOUND_STREAM *stream);

/* Channels */
signed char FSOUND_SetPan(int channel, int pan);      /* 0..255, or FSOUND_STEREOPAN */
signed char FSOUND_SetVolume(int channel, int vol);   /* 0..255 */
signed char FSOUND_SetFrequency(int channel, int freq); /* playback rate in Hz */
int FSOUND_GetFrequency(int channel);
/* On FSOUND_SYSTEMCHANNEL pauses and resumes the whole output. */
signed char FSOUND_SetPaused(int channel, signed char paused);

/* Effects on FSOUND_SYSTEMCHANNEL (needs FSOUND_INIT_ENABLESYSTEMCHANNELFX). Units run in the order
 * they were enabled. Enable returns the unit's id, or -1. */
int FSOUND_FX_Enable(int channel, unsigned int fx);
signed char FSOUND_FX_Disable(int channel);
signed char FSOUND_FX_SetParamEQ(int fxid, float center, float bandwidth, float gain);
signed char FSOUND_FX_SetChorus(int fxid, float WetDryMix, float Depth, float Feedback,
                                float Frequency, int Waveform, float Delay, int Phase);
signed char FSOUND_FX_SetFlanger(int fxid, float WetDryMix, float Depth, float Feedback,
                                 float Frequency, int Waveform, float Delay, int Phase);
signed char FSOUND_FX_SetEcho(int fxid, float WetDryMix, float Feedback, float LeftDelay,
                              float RightDelay, int PanDelay);
signed char FSOUND_FX_SetGargle(int fxid, int RateHz, int WaveShape);
signed char FSOUND_FX_SetI3DL2Reverb(int fxid, int Room, int RoomHF, float RoomRolloffFactor,
                                     float DecayTime, float DecayHFRatio, int Reflections,
                                     float ReflectionsDelay, int Reverb, float ReverbDelay,
                                     float Diffusion, float Density, float HFReference);

/* Spectrum of the final mix as the effects leave it, before the output volume and the limiter. */
FSOUND_DSPUNIT *FSOUND_DSP_GetFFTUnit(void);
signed char FSOUND_DSP_SetActive(FSOUND_DSPUNIT *unit, int active);
/* 512 magnitudes, bin k at k * mixrate / 1024 Hz; a full-scale sine on a bin reads 1.0. The array
 * belongs to the engine and stays valid for the whole run; it changes only inside this call. */
float *FSOUND_DSP_GetSpectrum(void);

/* This program's output volume, left and right, 0 (silent) .. 65535 (full).
 *
 * With FSOUND_OUTPUT_DSOUND on a sound server (PulseAudio, or PipeWire's pulse service) it is the
 * volume of this program's stream in the server, the one the desktop's per-application volume
 * controls show and change; 0 .. 65535 maps linearly onto 0 .. 100 % (PA_VOLUME_NORM), to the
 * nearest step, and a channel set above 100 % elsewhere reads 65535. Left is the mean of the
 * stream's left channels, right of its right ones; a write sets every left channel to left, every
 * right one to right. Both calls ask the server and wait for its answer a bounded time (half a
 * second at most; a server that has not answered an earlier question is not waited for again);
 * they fail with FMOD_ERR_INIT when it does not answer in time, or while the server is gone and
 * the engine waits to reconnect. The stream keeps its volume while it rests between sounds and
 * across a reconnect: the first stream starts at the server's choice (what it remembers for this
 * program); once the program has set a volume, a reconnected stream starts at the volume the
 * server last reported for ours, otherwise the server chooses again.
 *
 * With the SDL fallback, FSOUND_OUTPUT_NOSOUND and FSOUND_OUTPUT_NOSOUND_NONREALTIME, and before
 * FSOUND_Init, it is the engine's own output gain (65535 = unity), kept across FSOUND_Close. */
signed char FSOUND_SetOutputVolume(unsigned short left, unsigned short right);
signed char FSOUND_GetOutputVolume(unsigned short *left, unsigned short *right);

/* Relaxed (nonzero): nobody is about to change what is heard, so with FSOUND_OUTPUT_DSOUND on a
 * sound server the output may keep as long a queue as FSOUND_SetBufferSize allows and wake
 * seldom, which is most of what playing costs when the mix is cheap. Not relaxed (0, the start):
 * a queue of about 50 ms, so a change of the mix, an effect's or a channel's, is heard within
 * about that; returning to it lets what is already queued play out first. A player relaxes while
 * its controls go unused and stops relaxing as soon as the user reaches for them. Kept across
 * FSOUND_Close; no effect on the other outputs. */
signed char FSOUND_SetOutputRelaxed(signed char relaxed);

/* With FSOUND_OUTPUT_NOSOUND_NONREALTIME: mixes the next `frames` frames at the mix rate into
 * `buffer`, stereo interleaved float: exactly what a device would get (after the system channel's
 * effects, the output volume and the limiter, so 2 ms late). Deterministic. */
signed char FSOUND_RenderOffline(float *buffer, int frames);

#ifdef __cplusplus
}
#endif

#endif
