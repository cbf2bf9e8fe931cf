/* Velmorinth sound engine: how the real-time output is doing. Not part of the FMOD interface. */
#ifndef VELMORINTH_ENGINE_STATS_H
#define VELMORINTH_ENGINE_STATS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Audio the output may hold ahead of what is heard, in milliseconds: the stream's queue at the
 * sound server (through SDL: one device period, which the server's share swings between empty and).
 * 0 without a real-time output. */
int VELMORINTH_GetOutputLatencyMs(void);
/* Times the output ran dry since FSOUND_Init: as the sound server reports them (through SDL: seen
 * from callbacks that fell further behind the audio already given than the device could hold). */
unsigned long long VELMORINTH_GetUnderrunCount(void);
/* Blocks in which a playing voice had fewer decoded frames ready than it needed. */
unsigned long long VELMORINTH_GetDecodeStarvationCount(void);

#ifdef __cplusplus
}
#endif

#endif
