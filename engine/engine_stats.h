/* Velmorinth sound engine: how the real-time output is doing. Not part of the FMOD interface. */
#ifndef VELMORINTH_ENGINE_STATS_H
#define VELMORINTH_ENGINE_STATS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Audio the output may hold ahead of what is heard, in milliseconds: one device period (the sound
 * server's share swings between empty and that). 0 without a real-time output. */
int VELMORINTH_GetOutputLatencyMs(void);
/* Times the output was seen to run dry since FSOUND_Init: callbacks that fell further behind the
 * audio already given than the device could have held. Dropouts inside the sound server itself are
 * not seen. */
unsigned long long VELMORINTH_GetUnderrunCount(void);
/* Blocks in which a playing voice had fewer decoded frames ready than it needed. */
unsigned long long VELMORINTH_GetDecodeStarvationCount(void);

#ifdef __cplusplus
}
#endif

#endif
