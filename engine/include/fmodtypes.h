/* Velmorinth sound engine: types and constants of the C interface. */
#ifndef VELMORINTH_FMODTYPES_H
#define VELMORINTH_FMODTYPES_H

#ifdef __cplusplus
extern "C" {
#endif

#define FMOD_VERSION 3.75f

/* Opaque handles. */
typedef struct FSOUND_STREAM FSOUND_STREAM;
typedef struct FMUSIC_MODULE FMUSIC_MODULE;
typedef struct FSOUND_DSPUNIT FSOUND_DSPUNIT;

/* Error codes returned by FSOUND_GetError. */
enum FMOD_ERRORS {
    FMOD_ERR_NONE = 0,
    FMOD_ERR_BUSY = 1,
    FMOD_ERR_UNINITIALIZED = 2,
    FMOD_ERR_INIT = 3,
    FMOD_ERR_ALLOCATED = 4,
    FMOD_ERR_PLAY = 5,
    FMOD_ERR_OUTPUT_FORMAT = 6,
    FMOD_ERR_COOPERATIVELEVEL = 7,
    FMOD_ERR_CREATEBUFFER = 8,
    FMOD_ERR_FILE_NOTFOUND = 9,
    FMOD_ERR_FILE_FORMAT = 10,
    FMOD_ERR_FILE_BAD = 11,
    FMOD_ERR_MEMORY = 12,
    FMOD_ERR_VERSION = 13,
    FMOD_ERR_INVALID_PARAM = 14,
    FMOD_ERR_NO_EAX = 15,
    FMOD_ERR_CHANNEL_ALLOC = 16,
    FMOD_ERR_RECORD = 17,
    FMOD_ERR_MEDIAPLAYER = 18
};

/* Output types for FSOUND_SetOutput. */
enum FSOUND_OUTPUTTYPES {
    FSOUND_OUTPUT_NOSOUND = 0,
    FSOUND_OUTPUT_DSOUND = 2, /* the system's default audio output */
    /* Mixes nothing until FSOUND_RenderOffline asks for frames. */
    FSOUND_OUTPUT_NOSOUND_NONREALTIME = 100
};

/* Mixer types for FSOUND_SetMixer: every value selects the float mixer. */
enum FSOUND_MIXERTYPES { FSOUND_MIXER_AUTODETECT = 0, FSOUND_MIXER_QUALITY_AUTODETECT = 4 };

/* Flags for FSOUND_Init. */
#define FSOUND_INIT_GLOBALFOCUS 0x0002
#define FSOUND_INIT_ENABLESYSTEMCHANNELFX 0x0004

/* Mode flags for FSOUND_Stream_Open. */
#define FSOUND_LOOP_OFF 0x0001
#define FSOUND_LOOP_NORMAL 0x0002
#define FSOUND_16BITS 0x0010
#define FSOUND_SIGNED 0x0100
#define FSOUND_MONO 0x0020
#define FSOUND_STEREO 0x0040
/* The usual stream mode; streams always keep their own channel layout and sample format. */
#define FSOUND_NORMAL (FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO) /* 0x130 */

/* Special channel and pan values. */
#define FSOUND_FREE (-1)
#define FSOUND_STEREOPAN (-1)
#define FSOUND_SYSTEMCHANNEL (-1000)
#define FSOUND_ALL (-3)

/* Effect types for FSOUND_FX_Enable. */
enum FSOUND_FX_MODES {
    FSOUND_FX_CHORUS = 0,
    FSOUND_FX_COMPRESSOR = 1,
    FSOUND_FX_DISTORTION = 2,
    FSOUND_FX_ECHO = 3,
    FSOUND_FX_FLANGER = 4,
    FSOUND_FX_GARGLE = 5,
    FSOUND_FX_I3DL2REVERB = 6,
    FSOUND_FX_PARAMEQ = 7,
    FSOUND_FX_WAVES_REVERB = 8,
    FSOUND_FX_MAX = 9
};

/* Number of floats behind FSOUND_DSP_GetSpectrum. */
#define FSOUND_SPECTRUM_SIZE 512

#ifdef __cplusplus
}
#endif

#endif
